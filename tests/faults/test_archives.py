"""Whole runs of programs built around archives that break what the reader
expects (archives.py): what is read, what is said on standard error, and
that the dialogue goes on over whatever text there is."""

import archives
import faults
import model

KEYWORDS = ["公開".encode("cp932"), b"Alice", b"ed2"]


class Archives(faults.harness.RunTestCase):
    def test_each_archive(self):
        for case, (_, text, problem) in archives.CASES.items():
            with self.subTest(case):
                records = model.records_of(text)
                stdin = b" ".join(KEYWORDS) + b" end\n"
                result = faults.harness.run(faults.program("archive_" + case), stdin)
                expected = faults.session(records, KEYWORDS)
                self.assertSameBytes(result.stdout, expected.stdout(), "standard output")
                self.assertSameBytes(result.log, expected.transcript(), "log.txt")
                self.assertEqual(result.stderr, faults.message(problem) if problem else b"", "standard error")
                self.assertEqual(result.status, 0, "exit status")


if __name__ == "__main__":
    faults.main()
