"""What guides a reader, in whole runs over a catalogue file of the test's
own: --brief, the near misses of --format=json, the config file, output
for programs without the label line, a pipe closed by its reader, and no
hint or near miss where standard error or output is redirected.  Outputs
are compared byte for byte with what the formats give.

    python3 test_guidance.py --program PROGRAM [--system windows]

Where the config file lies by default is the system's: $XDG_CONFIG_HOME
on POSIX systems, %APPDATA% on Windows, which a test cannot move; there
VELMORA_CONFIG names it instead.  Standard error is compared with its
line ends as LF (Windows writes CR LF there).
"""

import json
import os
import shlex
import signal
import subprocess
import tempfile
import time

import harness

LABELS = ["人物ID", "著者名", "作品ID", "作品名", "仮名遣い種別", "翻訳者名等", "入力者名", "校正者名",
          "状態", "状態の開始日", "底本名", "出版社名", "入力に使用した版", "校正に使用した版"]


def entry(person, author, work, title, translator=""):
    return [person, author, work, title, "新字新仮名", translator, "入力 一", "校正 二", "公開", "2001-01-01",
            "全集", "文芸社", "初版", "初版"]


# A translated work has a record of its author's and one of its
# translator's, who is among its translators; either may come first.
ENTRIES = [
    entry("000001", "芥川 竜之介", "000101", "羅生門"),
    entry("000001", "芥川 竜之介", "000102", "河童"),
    entry("000003", "高垣 松雄", "000201", "駅伝馬車", "高垣 松雄"),
    entry("000002", "アーヴィング ワシントン", "000201", "駅伝馬車", "高垣 松雄"),
    entry("000004", "宮沢 賢治", "000301", "注文の多い料理店"),
    entry("000005", "チェーホフ アントン", "000401", "かもめ", "神西 清"),
    entry("000006", "神西 清", "000401", "かもめ", "神西 清"),
    entry("000007", "夏目 漱石", "000501", "坊っちゃん"),
    entry("000008", "訳者 只", "000601", "独り", "訳者 只"),  # no author's record beside it
]
RECORDS = [[v.encode("cp932") for v in r] for r in [LABELS] + ENTRIES]
# The labels bare, every value quoted, as the library writes the ones that
# may be empty.
CSV = b"".join(b",".join(v if i == 0 else b'"' + v + b'"' for v in r) + b"\r\n" for i, r in enumerate(RECORDS))
CATALOGUE = "guide.csv"


def hits(keyword: bytes):
    return [i for i, r in enumerate(RECORDS) if any(keyword in v for v in r)]


def start(records=RECORDS) -> bytes:
    return harness.LOADING + harness.BLANKING + b"total: %d\n" % len(records)


def brief_line(number, rec, author=None):
    """(N) 作品名  著者名[/翻訳者名等]  作品ID, the author's record standing for a
    translator's; a translator's alone names its translator alone."""
    a = author or rec
    name = a[1] + (b"/" + a[5] if a[5] and a[1] not in a[5] else b"")
    return b"(%d) " % number + rec[3] + b"  " + name + b"  " + rec[2] + b"\n"


class Run(harness.RunTestCase):
    def run_with(self, args, stdin=b"", prepare=None, env=None):
        def with_catalogue(cwd):
            with open(os.path.join(cwd, CATALOGUE), "wb") as f:
                f.write(CSV)
            if prepare:
                prepare(cwd)
        return harness.run(self.program() + ["--catalogue=" + CATALOGUE] + list(args), stdin, with_catalogue,
                           env=env)


class Brief(Run):
    def test_one_line_a_hit_and_the_full_transcript(self):
        # (keyword, its lines): a work found under its author and its
        # translator once, under its author, with the hit number log.txt
        # gives it.
        cases = [
            ("芥川", [brief_line(1, RECORDS[1]), brief_line(2, RECORDS[2])]),
            ("高垣", [brief_line(1, RECORDS[3], RECORDS[4])]),  # the translator's record first
            ("駅伝", [brief_line(1, RECORDS[3], RECORDS[4])]),
            ("神西", [brief_line(1, RECORDS[6])]),              # the author's record first
            ("只", [brief_line(1, RECORDS[9])]),
            # every record: hits 4 and 7 are works shown already
            ("000", [brief_line(1, RECORDS[1]), brief_line(2, RECORDS[2]), brief_line(3, RECORDS[3], RECORDS[4]),
                     brief_line(5, RECORDS[5]), brief_line(6, RECORDS[6]), brief_line(8, RECORDS[8]),
                     brief_line(9, RECORDS[9])]),
            ("zzz", []),
        ]
        keywords = [k.encode("cp932") for k, _ in cases]
        console = start() + harness.FIRST_PROMPT
        session = harness.Session(RECORDS)
        for (k, lines), kw in zip(cases, keywords):
            console += b"".join(lines) + harness.HIT_COUNT % len(hits(kw)) + harness.SECOND_PROMPT
            session.search(kw, hits(kw))
        session.end()
        result = self.run_with(["--brief"], b"\n".join(keywords) + b"\nend\n")
        self.assertSameBytes(result.stdout, harness.crlf(console), "standard output")
        self.assertSameBytes(result.log, session.transcript(), "log.txt")
        self.assertEqual((result.stderr, result.status), (b"", 0))

    def test_lines_as_they_read(self):
        self.assertEqual(brief_line(1, RECORDS[3], RECORDS[4]),
                         "(1) 駅伝馬車  アーヴィング ワシントン/高垣 松雄  000201\n".encode("cp932"))
        self.assertEqual(brief_line(2, RECORDS[2]), "(2) 河童  芥川 竜之介  000102\n".encode("cp932"))
        self.assertEqual(brief_line(1, RECORDS[9]), "(1) 独り  訳者 只  000601\n".encode("cp932"))

    def test_formats_for_programs_are_not_brief(self):
        plain = self.run_with(["--format=tsv", "芥川"])
        self.assertSameBytes(self.run_with(["--format=tsv", "--brief", "芥川"]).stdout, plain.stdout, "TSV")


def json_count(keyword, count, suggestions=None):
    obj = {"keyword": keyword, "count": count}
    if suggestions:
        obj["suggestions"] = suggestions
    return json.dumps(obj, ensure_ascii=False, separators=(",", ":")).encode("utf-8") + b"\n"


class NearMisses(Run):
    def test_suggestions_in_the_count_object(self):
        cases = [
            ("芥川竜之助", ["芥川 竜之介"]),
            ("宮沢賢二", ["宮沢 賢治"]),
            ("坊ちゃん", ["坊っちゃん"]),
            ("チエホフ", ["チェーホフ"]),  # folded alike, but the plain search does not fold
            ("zzz", None),                 # nothing near: no key
            ("鰻", None),                  # one character is near too much
        ]
        result = self.run_with(["-u", "--format=json", "--count"] + [k for k, _ in cases],
                               env={"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
        self.assertSameBytes(result.stdout, b"".join(json_count(k, 0, s) for k, s in cases), "standard output")
        self.assertEqual((result.stderr, result.status), (b"", 0))

    def test_loose_finds_what_small_kana_and_long_vowels_hid(self):
        result = self.run_with(["-u", "--format=json", "--count", "--loose", "チエホフ", "しぇいくすぴあ", "芥川竜之助"],
                               env={"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
        self.assertSameBytes(result.stdout, json_count("チエホフ", 1) + json_count("しぇいくすぴあ", 0)
                             + json_count("芥川竜之助", 0, ["芥川 竜之介"]), "standard output")

    def test_no_line_where_output_is_redirected(self):
        """Keywords that would get a hint or a near miss on a terminal."""
        args = ["-u", "ｶﾓﾒ", "芥川竜之助"]
        env = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        result = self.run_with(args, env=env)
        self.assertEqual((result.stderr, result.status), (b"", 0))
        self.assertNotIn(b"loose", result.log)
        # standard error alone on a terminal is not enough: output is redirected
        master, slave = os.openpty()
        try:
            with tempfile.TemporaryDirectory() as cwd:
                with open(os.path.join(cwd, CATALOGUE), "wb") as f:
                    f.write(CSV)
                proc = subprocess.run(self.program() + ["--catalogue=" + CATALOGUE] + args, cwd=cwd,
                                      stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=slave,
                                      env=dict(os.environ, **env), timeout=harness.TIMEOUT)
            os.close(slave)
            slave = None
            os.set_blocking(master, False)
            try:
                shown = os.read(master, 4096)
            except (BlockingIOError, OSError):
                shown = b""
        finally:
            if slave is not None:
                os.close(slave)
            os.close(master)
        self.assertEqual((shown, proc.returncode), (b"", 0))


class RecordsOnly(Run):
    def test_no_label_line_as_a_hit(self):
        # 状態 is only a label; 公開 every record's status.
        for fmt in ("json", "csv", "tsv"):
            with self.subTest(fmt):
                result = self.run_with(["--format=" + fmt, "--count", "状態", "公開", "人物ID"])
                n = len(ENTRIES)
                counts = {"json": b"".join(json_count(k, c) for k, c in (("状態", 0), ("公開", n), ("人物ID", 0))),
                          "csv": b"keyword,count\r\n" + ("状態,0\r\n公開,%d\r\n人物ID,0\r\n" % n).encode("cp932"),
                          "tsv": b"keyword\tcount\n" + ("状態\t0\n公開\t%d\n人物ID\t0\n" % n).encode("cp932")}
                self.assertSameBytes(result.stdout, counts[fmt], "standard output")
        result = self.run_with(["--format=tsv", "状態"])
        header = b"\t".join([b"keyword"] + RECORDS[0] + ["図書カードURL".encode("cp932")]) + b"\n"
        self.assertSameBytes(result.stdout, header, "standard output")
        # The dialogue finds the label line as ever.
        result = self.run_with([], "状態\nend\n".encode("cp932"))
        self.assertEqual(hits("状態".encode("cp932")), [0])
        self.assertIn(harness.HIT_COUNT.replace(b"\n", b"\r\n") % 1, result.stdout)


def windows():
    return harness.OPTIONS.get("--system") == "windows"


class ConfigFile(Run):
    def setUp(self):
        self.home = tempfile.TemporaryDirectory(prefix="velmora-config-")
        self.folder = os.path.join(self.home.name, "velmora")
        os.mkdir(self.folder)
        self.path = os.path.join(self.folder, "config")
        self.env = {"XDG_CONFIG_HOME": self.home.name}
        if windows():  # named, so it must be there
            self.env = {"VELMORA_CONFIG": self.path}
            self.write("")

    def tearDown(self):
        self.home.cleanup()

    def write(self, text, path=None):
        with open(path or self.path, "w", encoding="utf-8") as f:
            f.write(text)

    def counts(self, *args, env=None):
        return self.run_with(["--count"] + list(args) + ["芥川竜之介", "ｶﾓﾒ"], env=env or self.env)

    def test_loose_every_time(self):
        plain = "芥川竜之介\t0\nｶﾓﾒ\t0\n".encode("cp932")
        loose = "芥川竜之介\t2\nｶﾓﾒ\t2\n".encode("cp932")
        self.assertSameBytes(self.counts().stdout, plain, "without a file")
        self.write("# always loose\n\n--loose\n")
        self.assertSameBytes(self.counts().stdout, loose, "with --loose in the file")
        self.assertSameBytes(self.counts("--no-config").stdout, plain, "--no-config")
        # The command line comes after the file and wins.
        self.write("--format=json\n--loose\n")
        result = self.counts("--format=tsv")
        self.assertSameBytes(result.stdout, b"keyword\tcount\n" + loose, "--format=tsv over the file's json")
        self.assertEqual((result.stderr, result.status), (b"", 0))

    def test_named_by_velmora_config(self):
        other = os.path.join(self.home.name, "other")
        self.write("--format json\n", other)
        result = self.counts(env=dict(self.env, VELMORA_CONFIG=other))
        # the plain search's near misses: folded alike (no edit), then a part two edits off
        self.assertSameBytes(result.stdout, json_count("芥川竜之介", 0, ["芥川 竜之介", "竜之介"])
                             + json_count("ｶﾓﾒ", 0, ["かもめ"]), "standard output")
        # set but empty: none
        self.write("--loose\n")
        result = self.counts(env=dict(self.env, VELMORA_CONFIG=""))
        self.assertSameBytes(result.stdout, "芥川竜之介\t0\nｶﾓﾒ\t0\n".encode("cp932"), "standard output")
        # named but missing: a usage error
        missing = os.path.join(self.home.name, "missing")
        result = self.counts(env=dict(self.env, VELMORA_CONFIG=missing))
        self.assertEqual(result.stderr.replace(b"\r\n", b"\n"), ("velmora: cannot read the config file %s (No such file or directory)\n"
                                         % missing).encode())
        self.assertEqual((result.stdout, result.status), (b"", 2))

    def test_a_wrong_line_touches_nothing(self):
        self.write("--loose\n# fine so far\n--lose\n")
        for old in (None, b"an earlier run\r\n"):
            def prepare(cwd, old=old):
                if old is not None:
                    with open(os.path.join(cwd, "log.txt"), "wb") as f:
                        f.write(old)
            with self.subTest(old_log=old is not None):
                result = self.run_with(["芥川"], prepare=prepare, env=self.env)
                self.assertEqual(result.stderr.replace(b"\r\n", b"\n"), ("velmora: %s:3: unknown option '--lose'; try 'velmora --help'\n"
                                                 % self.path).encode())
                self.assertEqual((result.stdout, result.log, result.status), (b"", old, 2))
        # The help is shown all the same; --no-config reads none.
        self.assertEqual(self.run_with(["--help"], env=self.env).status, 0)
        self.assertEqual(self.run_with(["--no-config", "--no-log", "芥川"], env=self.env).status, 0)

    def test_version_names_the_file(self):
        plain = self.run_with(["--no-config", "--version"], env=self.env).stdout
        if not windows():  # no file there: nothing named
            self.assertSameBytes(self.run_with(["--version"], env=self.env).stdout, plain, "--version")
        self.write("--loose\n")
        named = self.run_with(["--version"], env=self.env).stdout
        self.assertSameBytes(named, plain + b"config: " + self.path.encode() + b"\r\n", "--version")
        self.assertSameBytes(self.run_with(["--no-config", "--version"], env=self.env).stdout, plain, "--no-config")


class ClosedPipe(Run):
    def test_head_1(self):
        """velmora ... | head -1: status 141, nothing on standard error,
        whole reports in log.txt."""
        with tempfile.TemporaryDirectory() as cwd:
            with open(os.path.join(cwd, CATALOGUE), "wb") as f:
                f.write(CSV)
            words = ["公開"] * 2000
            script = '%s --catalogue=%s --log=run.log "$@" | head -1; exit "${PIPESTATUS[0]}"' % (
                " ".join(shlex.quote(w) for w in self.program()), CATALOGUE)
            proc = subprocess.run(["bash", "-c", script, "bash"] + words, cwd=cwd, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, env=dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8"),
                                  timeout=harness.TIMEOUT)
            with open(os.path.join(cwd, "run.log"), "rb") as f:
                log = f.read()
        self.assertEqual((proc.stderr, proc.returncode), (b"", 141))
        self.assertEqual(proc.stdout, harness.LOADING + harness.BLANKING + b"total: %d\r\n" % len(RECORDS))
        one = harness.Session(RECORDS).search("公開".encode("cp932"), hits("公開".encode("cp932"))).transcript()
        self.assertGreater(len(log), 0)
        self.assertLess(len(log), len(one) * len(words))
        self.assertSameBytes(log, one * (len(log) // len(one)), "run.log: whole reports")

    def test_reader_gone_within_a_block(self):
        """A reader that takes part of a block and goes while the rest is
        being written: the write cut short ends the run as a closed pipe
        does, not as an error."""
        with tempfile.TemporaryDirectory() as cwd:
            with open(os.path.join(cwd, CATALOGUE), "wb") as f:
                f.write(CSV)
            proc = subprocess.Popen(self.program() + ["--catalogue=" + CATALOGUE, "--no-log"] + ["公開"] * 2000,
                                    cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE, env=dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8"))
            proc.stdout.read(8192)
            time.sleep(1)  # the writer fills the room made and waits within its block
            proc.stdout.close()
            stderr = proc.stderr.read()
            proc.wait(timeout=harness.TIMEOUT)
        self.assertEqual((stderr, proc.returncode), (b"", 141 if windows() else -signal.SIGPIPE))


if __name__ == "__main__":
    harness.main("--system")
