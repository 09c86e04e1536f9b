"""--read and --open against a server of the tests' own on 127.0.0.1
holding card pages (EUC-JP) and XHTML files (Shift_JIS) shaped as the
library's, with the cache, data and home folders in a temporary directory:
the text with ruby, gaiji, headings and the credits and no tag; a second
read with the server stopped gives the same bytes; each fault is one line
on standard error, status 1 and the cache as it was; --open starts
$BROWSER with the card's address; both rows of a translated work name the
card in the author's folder.  A Windows program runs under wine in a
prefix and as a user of the test's own, whose %LOCALAPPDATA% holds the
cache.

    python3 test_read.py --program PROGRAM
"""

import http.server
import io
import json
import os
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402


def euc(text):
    return text.encode("euc_jp")


def sjis(text):
    return text.encode("cp932")


def card_page(title, rows, table=True):
    """A card page as the library serves it: a header, the work's data,
    the download table (each row a label and a link)."""
    page = ('<html lang="ja">\n<head>\n<meta http-equiv="Content-Type" content="text/html;charset=euc-jp">\n'
            "<title>図書カード：%s</title>\n</head>\n<body>\n"
            '<div align="center"><h1>図書カード：No.1</h1></div>\n'
            '<table summary="タイトルデータ">\n<tr><td class="header">作品名：</td><td>'
            '<font size="+2">%s</font></td></tr>\n</table>\n'
            '<div align="right">［<a href="#download">ファイルのダウンロード</a>｜'
            '<a href="./files/decoy.html">いますぐXHTML版で読む</a>］</div>\n') % (title, title)
    if table:
        page += ('<h2><a name="download">ファイルのダウンロード</a></h2>\n'
                 '<table border="1" summary="ダウンロードデータ" class="download">\n<tr>\n'
                 '    <th class="download">ファイル種別</th>\n    <th class="download">圧縮</th>\n'
                 '    <th class="download">ファイル名（リンク）</th>\n</tr>\n')
        for label, link in rows:
            page += ('<tr bgcolor="white">\n    <td><img src="../images/f1.png" width="16" height="16" border="0" '
                     'alt="アイコン">\n        %s\n    </td>\n    <td>なし</td>\n'
                     '    <td><a href="%s">%s</a></td>\n</tr>' % (label, link, link.rsplit("/", 1)[-1]))
        page += "\n</table>\n"
    return euc(page + "</body>\n</html>\n")


GAIJI = ('<img src="../../../gaiji/1-87/1-87-71.png" alt="※(「特のへん＋廴＋聿」、第3水準1-87-71)" '
         'class="gaiji" />')


def xhtml(main_text):
    """An XHTML file as the library serves it, around `main_text`."""
    return sjis(
        '<?xml version="1.0" encoding="Shift_JIS"?>\r\n<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.1//EN"\r\n'
        '    "http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd">\r\n'
        '<html xmlns="http://www.w3.org/1999/xhtml" xml:lang="ja" >\r\n<head>\r\n'
        '\t<meta http-equiv="Content-Type" content="text/html;charset=Shift_JIS" />\r\n'
        "\t<title>作者一 糸の話</title>\r\n"
        '\t<script type="text/javascript" src="../../jquery-1.4.2.min.js"></script>\r\n</head>\r\n<body>\r\n'
        '<div class="metadata">\r\n<h1 class="title">糸の話</h1>\r\n<h2 class="author">作者一</h2>\r\n'
        "<br />\r\n<br />\r\n</div>\r\n"
        '<div id="contents" style="display:none"></div><div class="main_text"><br />\r\n' + main_text +
        '</div>\r\n<div class="bibliographical_information">\r\n<hr />\r\n<br />\r\n'
        "底本：「試しの本」試し社<br />\r\n"
        "入力：入力 一<br />\r\n校正：校正 二<br />\r\n"
        'このファイルは、試しの図書館、<a href="http://127.0.0.1/">試し文庫'
        "（http://127.0.0.1/）</a>で作られました。<br />\r\n<br />\r\n</div>\r\n"
        '<div class="notation_notes">\r\n<hr />\r\n<br />\r\n●表記について<br />\r\n<ul>\r\n'
        "\t<li>このファイルは W3C 勧告 XHTML1.1 にそった形式で作成されています。</li>\r\n</ul>\r\n</div>\r\n"
        '<div id="card">\r\n<hr />\r\n<br />\r\n<a href="JavaScript:goLibCard();" id="goAZLibCard">●図書カード</a>'
        '<script type="text/javascript" src="../../contents.js"></script>\r\n</div></body>\r\n</html>\r\n')


MAIN_TEXT = (
    '<div class="jisage_8" style="margin-left: 8em"><h4 class="naka-midashi">'
    '<a class="midashi_anchor" id="midashi10">一</a></h4></div>\r\n<br />\r\n'
    "　春の朝のことでした。<ruby><rb>小猫</rb><rp>（</rp><rt>こねこ</rt><rp>）</rp></ruby>は"
    "<ruby><rb>庭石</rb><rp>（</rp><rt>にわいし</rt><rp>）</rp></ruby>の上で、<em class=\"sesame_dot\">"
    "ゆらゆら</em>と眠っていました。<br />\r\n"
    "　すると<ruby><rb>" + GAIJI + "山</rb><rp>（</rp><rt>けんざん</rt><rp>）</rp></ruby>"
    "の方から、" + GAIJI + "山&amp;<img src=\"../../../gaiji/x.png\" alt=\"※(「口＋世」、U+546D、12-3)\" "
    "class=\"gaiji\" />と<img src=\"x.png\" alt=\"※(「ほげ」、12-3)\" class=\"gaiji\" />。<br />\r\n"
    '<div class="jisage_2" style="margin-left: 2em">二字下げの<br />\r\n行<br />\r\n</div>\r\n'
    '<div class="chitsuki_1" style="text-align:right; margin-right: 1em">（二〇〇〇年一月一日）</div>\r\n'
    "<br />\r\n")

# What --read writes of it, redirected: UTF-8, LF, lines as they stand.
TEXT = ("糸の話\n作者一\n\n\n\n"
        "　　　　　　　　一\n\n"
        "　春の朝のことでした。小猫《こねこ》は庭石《にわいし》の上で、ゆらゆらと眠っていました。\n"
        "　すると犍山《けんざん》の方から、犍山&呭と※(「ほげ」、12-3)。\n"
        "　　二字下げの\n　　行\n"
        "（二〇〇〇年一月一日）\n\n"
        "\n"
        "底本：「試しの本」試し社\n入力：入力 一\n校正：校正 二\n"
        "このファイルは、試しの図書館、試し文庫（http://127.0.0.1/）で作られました。\n\n"
        ).encode("utf-8")
TEXT_WITHOUT_RUBY = TEXT.replace("《こねこ》".encode(), b"").replace("《にわいし》".encode(), b"") \
    .replace("《けんざん》".encode(), b"")

# The same work as a text file with the library's notation, zipped, for a
# card that offers no XHTML file.
AOZORA_TEXT = sjis(
    "糸の話\r\n作者一\r\n\r\n" + "-" * 55 + "\r\n【テキスト中に現れる記号について】\r\n\r\n《》：ルビ\r\n"
    "（例）小猫《こねこ》\r\n" + "-" * 55 + "\r\n\r\n［＃８字下げ］一［＃「一」は中見出し］\r\n\r\n"
    "　春の朝のことでした。小猫《こねこ》は｜庭の石《にわいし》の上で、※［＃「特のへん＋廴＋聿」、第3水準1-87-71］"
    "山《けんざん》を見ました。［＃「見ました」に傍点］\r\n［＃ここから２字下げ］\r\n"
    "　※［＃「ほげ」、12-3］と《よみ》々。\r\n\r\n底本：「試しの本」試し社\r\n入力：入力 一\r\n")
AOZORA_OUT = ("糸の話\n作者一\n\n\n　　　　　　　　一\n\n"
              "　春の朝のことでした。小猫《こねこ》は庭の石《にわいし》の上で、犍山《けんざん》を見ました。\n"
              "　※［＃「ほげ」、12-3］と《よみ》々。\n\n底本：「試しの本」試し社\n入力：入力 一\n").encode("utf-8")


def zipped(name, data):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(name, data)
    return out.getvalue()


XHTML_LABEL = "XHTMLファイル"
RUBY_ZIP_LABEL = "テキストファイル(ルビあり)"
GOOD_XHTML = xhtml(MAIN_TEXT)
BIG = 33 << 20  # over the limit of 32 MiB

FILES = {
    "/cards/000879/card92.html": card_page("糸の話", [(RUBY_ZIP_LABEL, "./files/92_ruby_1.zip"),
                                                    (XHTML_LABEL, "./files/92_100.html")]),
    "/cards/000879/files/92_100.html": GOOD_XHTML,
    "/cards/000879/card94.html": euc("<html><body><h1>ページ</h1><p>図書カードではない</p></body></html>\n"),
    "/cards/000879/card95.html": card_page("著作権", []),
    "/cards/000879/card96.html": card_page("沈黙", [(XHTML_LABEL, "./files/96_1.html")]),
    "/cards/000879/card97.html": card_page("途切れ", [(XHTML_LABEL, "./files/97_1.html")]),
    "/cards/000879/files/97_1.html": GOOD_XHTML,
    "/cards/000879/card98.html": card_page("巨大", [(XHTML_LABEL, "./files/98_1.html")]),
    "/cards/000879/card99.html": card_page("崩れ", [(XHTML_LABEL, "./files/99_1.html")]),
    "/cards/000879/files/99_1.html": GOOD_XHTML[:len(GOOD_XHTML) * 2 // 3],
    "/cards/000879/card100.html": card_page("圧縮", [(RUBY_ZIP_LABEL, "./files/100_ruby_1.zip")]),
    "/cards/000879/files/100_ruby_1.zip": zipped("ito.txt", AOZORA_TEXT),
    "/cards/000879/card101.html": card_page("壊れ", [(RUBY_ZIP_LABEL, "./files/101_ruby_1.zip")]),
    "/cards/000879/files/101_ruby_1.zip": b"<html>not a zip</html>\n",
}

RELEASE = threading.Event()


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        path = self.path
        if path == "/cards/000879/files/96_1.html":  # never answers
            RELEASE.wait(20)
            return
        if path == "/cards/000879/files/98_1.html":
            self.send_response(200)
            self.send_header("Content-Length", str(BIG))
            self.end_headers()
            chunk = b"x" * (1 << 20)
            try:
                for _ in range(BIG >> 20):
                    self.wfile.write(chunk)
            except OSError:
                pass
            return
        body = FILES.get(path)
        if body is None:
            self.send_response(404)
            self.send_header("Content-Length", "9")
            self.end_headers()
            self.wfile.write(b"not here\n")
            return
        self.send_response(200)
        cut = path == "/cards/000879/files/97_1.html"
        self.send_header("Content-Length", str(len(body) * 2 if cut else len(body)))
        self.end_headers()
        self.wfile.write(body)
        if cut:
            self.wfile.flush()
            self.close_connection = True


def serve():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def wine_prefix(program):
    """The wine prefix the runner (the first word of the program) sets."""
    with open(program[0]) as f:
        for row in f:
            if row.startswith("export WINEPREFIX="):
                return row.split("=", 1)[1].split()[0].strip("'\"")
    raise RuntimeError("no WINEPREFIX in " + program[0])


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Reading(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = serve()
        cls.base = "http://127.0.0.1:%d/" % cls.server.server_address[1]
        cls.wine = any("wine" in os.path.basename(w) for w in harness.PROGRAM)

    @classmethod
    def tearDownClass(cls):
        RELEASE.set()
        cls.server.shutdown()
        cls.server.server_close()

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="velmora-read-")
        self.cache = os.path.join(self.dir, "cache", "velmora")
        self.env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
        self.env.update(XDG_CACHE_HOME=os.path.join(self.dir, "cache"), XDG_DATA_HOME=os.path.join(self.dir, "data"),
                        XDG_STATE_HOME=os.path.join(self.dir, "state"), XDG_CONFIG_HOME=os.path.join(self.dir, "config"),
                        HOME=os.path.join(self.dir, "home"), VELMORA_LIBRARY_URL=self.base, VELMORA_TIMEOUT="2",
                        NO_PROXY="127.0.0.1")
        self.env.pop("BROWSER", None)
        if self.wine:
            prefix = wine_prefix(harness.PROGRAM) + "-reading"
            self.env.update(USER="velmora-reading", LOGNAME="velmora-reading", VELMORA_WINEPREFIX=prefix,
                            WINEDEBUG="-all")
            self.cache = os.path.join(prefix, "drive_c", "users", "velmora-reading", "AppData", "Local", "velmora",
                                      "cache")
            shutil.rmtree(self.cache, ignore_errors=True)

    def tearDown(self):
        shutil.rmtree(self.dir)
        if self.wine:
            shutil.rmtree(self.cache, ignore_errors=True)

    def run_program(self, *args, env=None):
        return subprocess.run(harness.PROGRAM + list(args), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, cwd=self.dir, env=env or self.env, timeout=120)

    def kept(self):
        """Every file of the cache and its bytes."""
        files = {}
        for folder, _, names in os.walk(self.cache):
            for name in names:
                with open(os.path.join(folder, name), "rb") as f:
                    files[os.path.relpath(os.path.join(folder, name), self.cache)] = f.read()
        return files

    def assert_one_line(self, result, *words):
        self.assertEqual(result.stderr.count(b"\n"), 1, result.stderr)
        self.assertTrue(result.stderr.startswith(b"velmora: ") and result.stderr.endswith(b"\n"), result.stderr)
        for w in words:
            self.assertIn(w.encode(), result.stderr)

    def test_the_text_as_it_stands_and_kept(self):
        for work in ("92", "000092", "0092"):
            result = self.run_program("--read=" + work)
            self.assertEqual((result.stdout, result.stderr, result.status if hasattr(result, "status") else
                              result.returncode), (TEXT, b"", 0))
        self.assertEqual(self.kept(), {os.path.join("cards", "000879", "card92.html"):
                                       FILES["/cards/000879/card92.html"],
                                       os.path.join("cards", "000879", "files", "92_100.html"): GOOD_XHTML})
        for tag in (b"<", b">", b"ruby", b"class"):
            self.assertNotIn(tag, result.stdout)

    def test_a_text_zip_where_there_is_no_xhtml(self):
        result = self.run_program("--read=100")
        self.assertEqual((result.stdout, result.stderr, result.returncode), (AOZORA_OUT, b"", 0))
        self.assertEqual(self.kept()[os.path.join("cards", "000879", "files", "100_ruby_1.zip")],
                         FILES["/cards/000879/files/100_ruby_1.zip"])
        result = self.run_program("--read=100", "--ruby=none")
        self.assertEqual(result.stdout, AOZORA_OUT.replace("《こねこ》".encode(), b"").replace(
            "《にわいし》".encode(), b"").replace("《けんざん》".encode(), b""))

    def test_without_ruby(self):
        result = self.run_program("--read", "92", "--ruby=none")
        self.assertEqual((result.stdout, result.stderr, result.returncode), (TEXT_WITHOUT_RUBY, b"", 0))

    def test_offline_after_the_first_time(self):
        self.assertEqual(self.run_program("--read=92").stdout, TEXT)
        before = self.kept()
        # Nothing listens at this address.  A card kept this week is read
        # without asking: no network, nothing said.
        env = dict(self.env, VELMORA_LIBRARY_URL="http://127.0.0.1:%d/" % free_port())
        result = self.run_program("--read=92", env=env)
        self.assertEqual((result.stdout, result.stderr, result.returncode), (TEXT, b"", 0))
        # An older one is asked for again; the library cannot be reached,
        # and the kept copy is read, one line saying so.
        card = os.path.join(self.cache, "cards", "000879", "card92.html")
        old = os.stat(card).st_mtime - 8 * 24 * 3600
        os.utime(card, (old, old))
        result = self.run_program("--read=92", env=env)
        self.assertEqual((result.stdout, result.returncode), (TEXT, 0))
        self.assert_one_line(result, "could not be reached", "card92.html")
        self.assertEqual(self.kept(), before)
        self.assertEqual(os.stat(card).st_mtime, old)
        # Reached again, the library's card is kept anew.
        result = self.run_program("--read=92")
        self.assertEqual((result.stdout, result.stderr, result.returncode), (TEXT, b"", 0))
        self.assertGreater(os.stat(card).st_mtime, old + 3600)

    def test_faults_leave_the_cache_as_it_was(self):
        self.assertEqual(self.run_program("--read=92").returncode, 0)
        before = self.kept()
        refused = "http://127.0.0.1:%d/" % free_port()
        cases = [
            ("an unknown work", ["--read=123456"], None, ["no work 123456"]),
            ("not a work ID", ["--read=abc"], None, ["no work abc"]),
            ("a card that is 404", ["--read=93"], None, ["card93.html", "404"]),
            ("a page that is not a card", ["--read=94"], None, ["card94.html", "not one of the library's cards"]),
            ("a card with no file", ["--read=95"], None, ["card95.html", "no file", "copyright"]),
            ("a text ZIP that is no ZIP", ["--read=101"], None, ["101_ruby_1.zip", "unpacked"]),
            ("a text that never comes", ["--read=96"], None, ["96_1.html", "2 seconds"]),
            ("a transfer cut short", ["--read=97"], None, ["97_1.html"]),
            ("a text over the limit", ["--read=98"], None, ["98_1.html", "32 MiB"]),
            ("a refused connection and nothing kept", ["--read=530"], refused, ["card530.html"]),
        ]
        for what, args, base, words in cases:
            with self.subTest(what):
                env = dict(self.env, VELMORA_LIBRARY_URL=base) if base else None
                result = self.run_program(*args, env=env)
                self.assertEqual((result.stdout, result.returncode), (b"", 1))
                self.assert_one_line(result, *words)
                self.assertEqual(self.kept(), before)

    def test_a_text_not_well_formed_is_read_as_far_as_it_goes(self):
        self.assertEqual(self.run_program("--read=92").returncode, 0)
        before = self.kept()
        result = self.run_program("--read=99")
        self.assertEqual(result.returncode, 1)
        self.assert_one_line(result, "99_1.html", "not well-formed")
        self.assertTrue(result.stdout.startswith("糸の話\n作者一\n".encode()))
        self.assertTrue(TEXT.startswith(result.stdout[:-1]) or TEXT.startswith(result.stdout), result.stdout)
        self.assertNotIn(b"<", result.stdout)
        self.assertEqual(self.kept(), before)

    def test_open_starts_the_browser_with_the_card(self):
        if self.wine:
            self.skipTest("a Windows program opens a card through the system, not $BROWSER")
        script = os.path.join(self.dir, "browser")
        record = os.path.join(self.dir, "opened")
        with open(script, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$@" > "%s"\n' % record)
        os.chmod(script, stat.S_IRWXU)
        for work in ("530", "000530"):
            for browser, expected in ((script, [self.base + "cards/000094/card530.html"]),
                                      (script + " --new-tab %s --x", ["--new-tab", self.base + "cards/000094/card530.html",
                                                                      "--x"])):
                result = self.run_program("--open=" + work, env=dict(self.env, BROWSER=browser))
                self.assertEqual((result.stdout, result.stderr, result.returncode), (b"", b"", 0))
                with open(record) as f:
                    self.assertEqual(f.read().splitlines(), expected)
        # The address is one argument, whatever it holds: no shell reads it.
        env = dict(self.env, BROWSER=script, VELMORA_LIBRARY_URL="http://127.0.0.1/$(touch x);b c/")
        self.assertEqual(self.run_program("--open=92", env=env).returncode, 0)
        with open(record) as f:
            self.assertEqual(f.read().splitlines(), ["http://127.0.0.1/$(touch x);b c/cards/000879/card92.html"])
        self.assertFalse(os.path.exists(os.path.join(self.dir, "x")))
        result = self.run_program("--open=7", env=dict(self.env, BROWSER=script))
        self.assertEqual(result.returncode, 1)
        self.assert_one_line(result, "no work 7")
        result = self.run_program("--open=92", env=dict(self.env, BROWSER=os.path.join(self.dir, "none")))
        self.assertEqual(result.returncode, 1)
        self.assert_one_line(result, "card92.html")

    def test_both_rows_of_a_translated_work_name_the_authors_card(self):
        result = self.run_program("--format=json", "黒猫")
        hits = [json.loads(line) for line in result.stdout.decode("utf-8").splitlines()][:-1]
        self.assertEqual([(h["人物ID"], h["card"]) for h in hits],
                         [("000095", self.base + "cards/000094/card530.html"),
                          ("000094", self.base + "cards/000094/card530.html")])


if __name__ == "__main__":
    harness.main()
