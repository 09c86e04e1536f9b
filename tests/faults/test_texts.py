"""Whole runs of programs around catalogue texts outside the accepted
format (texts.py): the records they give, as the search prints them."""

import faults
import texts

# case: keywords searched, each against the records texts.py gives
KEYWORDS = {
    "long_lines": [b"T" * 440, b"L" * 600, b"ed2"],
    "many_values": [b"v13", b"v14", b"v15", b"v19"],
    "nul_bytes": [b"ab", b"cd", b"ef", b"gh", b"ij"],
    "quote_never_closed": [b"closed,still", b"open", b"next"],
    "no_line_feed": ["作品".encode("cp932"), "校正に使用した版".encode("cp932")],
    "only_commas": [b"x", b"000003"],
    "empty": [b"x"],
}


class Texts(faults.harness.RunTestCase):
    def test_each_text(self):
        self.assertEqual(sorted(KEYWORDS), sorted(texts.CASES))
        for case, (_, records) in texts.CASES.items():
            with self.subTest(case):
                keywords = KEYWORDS[case]
                result = faults.harness.run(faults.program("text_" + case), b"\n".join(keywords) + b"\nend\n")
                self.assertRun(result, faults.session(records, keywords))


if __name__ == "__main__":
    faults.main()
