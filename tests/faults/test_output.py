"""Where the program's output cannot go: log.txt that cannot be created or
fills up, standard output full, closed or a pipe nobody reads.  The run
never hangs or crashes, says what was lost in one line on standard error,
and ends with status 1 when written output was lost; a pipe whose reader
has gone ends it as it ends a Unix tool, quietly, by SIGPIPE (141 in a
shell), log.txt holding every report written before."""

import errno
import os
import shutil
import signal
import subprocess
import tempfile
import unittest

import archives
import faults
import model

RECORDS = model.records_of(archives.TEXT)
KEYWORDS = ["公開".encode("cp932"), b"Alice"]
STDIN = b" ".join(KEYWORDS) + b" end\n"
EXPECTED = faults.session(RECORDS, KEYWORDS)

NOT_LOGGED = "cannot create log.txt (%s); the keywords and hits are not logged"
LOG_LOST = "log.txt is incomplete (%s)"
STDOUT_LOST = "standard output could not be written (%s)"


def symlink_log_to_dev_full(cwd):
    os.symlink("/dev/full", os.path.join(cwd, "log.txt"))


# Runs that lose output and end with status 1: name, the shell script
# around the program ("$@"), what is made in its directory first, then
# standard output, log.txt (None: no such file) and the problem on standard
# error (None: nothing there).
LOST = [
    ("log_in_a_directory_that_is_gone", 'mkdir gone && cd gone && rmdir ../gone && exec "$@"', None,
     EXPECTED.stdout(), None, NOT_LOGGED % os.strerror(errno.ENOENT)),
    ("log_on_a_full_disk", 'exec "$@"', symlink_log_to_dev_full,
     EXPECTED.stdout(), None, LOG_LOST % os.strerror(errno.ENOSPC)),
    ("standard_output_full", 'exec "$@" >/dev/full', None,
     b"", EXPECTED.transcript(), STDOUT_LOST % os.strerror(errno.ENOSPC)),
    # log.txt must not take the closed stream's place and get the console's text
    ("standard_output_closed", 'exec "$@" >&-', None,
     b"", EXPECTED.transcript(), STDOUT_LOST % os.strerror(errno.EBADF)),
    ("standard_output_full_and_standard_error_closed", 'exec "$@" >/dev/full 2>&-', None,
     b"", EXPECTED.transcript(), None),
    # output for programs: the same status, and still no log.txt
    ("json_to_a_full_disk", 'exec "$@" --format=json >/dev/full', None,
     b"", None, STDOUT_LOST % os.strerror(errno.ENOSPC)),
    ("csv_to_a_closed_standard_output", 'exec "$@" --format=csv >&-', None,
     b"", None, STDOUT_LOST % os.strerror(errno.EBADF)),
    ("json_with_a_log_file_on_a_full_disk", 'ln -s /dev/full run.log && exec "$@" --format=json --log=run.log',
     None, None, None, "run.log is incomplete (%s)" % os.strerror(errno.ENOSPC)),
]


class Output(faults.harness.RunTestCase):
    def prog(self):
        return faults.program("archive_good")

    def assertOutcome(self, result, stdout, log, problem, status):
        if stdout is not None:
            self.assertSameBytes(result.stdout, stdout, "standard output")
        self.assertSameBytes(result.log, log, "log.txt") if log is not None else self.assertIsNone(result.log)
        self.assertEqual(result.stderr, faults.message(problem) if problem else b"", "standard error")
        self.assertEqual(result.status, status, "exit status")

    def test_output_lost(self):
        for name, script, prepare, stdout, log, problem in LOST:
            with self.subTest(name):
                result = faults.shell(self.prog(), script, STDIN, prepare)
                self.assertOutcome(result, stdout, log, problem, 1)

    def test_log_in_a_read_only_directory(self):
        # root writes anywhere: the run is then made as nobody, from a copy of
        # the program that nobody can reach
        switch_user = ""
        if os.geteuid() == 0:
            if not shutil.which("setpriv"):
                self.skipTest("running as root without setpriv")
            switch_user = "setpriv --reuid=65534 --regid=65534 --clear-groups"
        program = self.prog()[-1]

        def copy_in(cwd):
            os.chmod(cwd, 0o755)
            shutil.copy(program, os.path.join(cwd, "velmora"))

        result = faults.shell([], "chmod 555 . && exec %s ./velmora" % switch_user, STDIN, copy_in)
        self.assertOutcome(result, EXPECTED.stdout(), None, NOT_LOGGED % os.strerror(errno.EACCES), 1)

    def test_pipe_closed_by_its_reader(self):
        """The reader goes away once the first prompt is shown: the first
        keyword's report finds nobody to read it, and nothing more is
        searched."""
        shown = faults.session(RECORDS, [], None).stdout()
        with tempfile.TemporaryDirectory(prefix="velmora-faults-") as cwd:
            proc = subprocess.Popen(self.prog(), cwd=cwd, stdin=subprocess.PIPE,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            got = b""
            while len(got) < len(shown):
                chunk = os.read(proc.stdout.fileno(), len(shown) - len(got))
                if not chunk:
                    break
                got += chunk
            proc.stdout.close()
            _, stderr = proc.communicate(STDIN, timeout=faults.TIMEOUT)
            with open(os.path.join(cwd, "log.txt"), "rb") as f:
                log = f.read()
        self.assertSameBytes(got, shown, "standard output before the reader left")
        result = faults.Result(b"", log, stderr, proc.returncode)
        self.assertOutcome(result, None, faults.session(RECORDS, KEYWORDS[:1], None).transcript(), None,
                           -signal.SIGPIPE)

    def test_head_1(self):
        """`velmora | head -1` over output far larger than a pipe holds."""
        keywords = [KEYWORDS[0]] * 3000
        result = faults.shell(self.prog(), '"$@" | head -1; exit "${PIPESTATUS[0]}"',
                              b" ".join(keywords) + b" end\n", shell_name="bash")
        first_line = EXPECTED.stdout().split(b"\n")[0] + b"\n"
        # The run ends after the report that found the pipe closed: log.txt
        # holds whole reports, fewer than were asked for.
        one = faults.session(RECORDS, keywords[:1], None).transcript()
        reports = len(result.log) // len(one)
        self.assertLess(reports, len(keywords))
        self.assertOutcome(result, first_line, faults.session(RECORDS, keywords[:reports], None).transcript(), None,
                           128 + signal.SIGPIPE)


if __name__ == "__main__":
    faults.main()
