"""--update against servers of the tests' own on 127.0.0.1, with a data
folder of the tests' own (XDG_DATA_HOME, HOME and LOCALAPPDATA point into a
temporary directory): a good archive is installed and searched by the next
run; every failure (HTTP errors, a web page, a transfer cut short, an
archive without the catalogue, a server that stops answering, a signal)
leaves the edition installed before byte for byte and says why in one
line; HTTPS with a certificate made here and trusted through
CURL_CA_BUNDLE.

    python3 test_update.py --program PROGRAM --embedded ARCHIVE

ARCHIVE is the catalogue archive embedded in PROGRAM.
"""

import csv
import http.server
import io
import os
import shutil
import signal
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import catalogues as cat  # noqa: E402
import harness  # noqa: E402

TEXT = cat.text()
NEW = cat.zipped(cat.sjis_text(TEXT))                                   # 2025-03-04: newer than embedded
# A later edition: work 000103 gone, two works added.
LATER_ENTRIES = [e for e in cat.ENTRIES if e[2] != "000103"] + [
    ["000004", "Bob", "000201", "New", "新字新仮名", "", "t", "p", "公開", "2026-01-01", "B", "P", "1", "2"],
    ["000004", "Bob", "000202", "Newer", "新字新仮名", "", "t", "p", "公開", "2026-01-01", "B", "P", "1", "2"]]
LATER = cat.zipped(cat.utf8_text(cat.text(LATER_ENTRIES)), "list_person_all_utf8.csv", (2026, 1, 2, 3, 4, 6))
OLD = cat.zipped(cat.sjis_text(TEXT), when=(2020, 1, 1, 0, 0, 0))    # older than the embedded archive

# Made to hurt: 100 MiB of records in a small archive; data that does not
# match its CRC-32; more than any archive may be; a trickle that never ends.
BOMB = cat.bomb(100)
FLIPPED = cat.archive(cat.stored_blocks(cat.sjis_text(TEXT).replace(b"Wonderland", b"Vonderland")),
                      len(cat.sjis_text(TEXT)), cat.crc32(cat.sjis_text(TEXT)))
LARGE = 300 << 20

# An extended list beside NEW: a row for 舞姫 (000101, 000001) with its
# readings and romaji, shaped like the library's (UTF-8 with a byte-order
# mark, every value quoted).
EXTENDED_LABELS = [
    "作品ID", "作品名", "作品名読み", "ソート用読み", "副題", "副題読み", "原題", "初出", "分類番号", "文字遣い種別",
    "作品著作権フラグ", "公開日", "最終更新日", "図書カードURL", "人物ID", "姓", "名", "姓読み", "名読み",
    "姓読みソート用", "名読みソート用", "姓ローマ字", "名ローマ字", "役割フラグ", "生年月日", "没年月日",
    "人物著作権フラグ"] + ["底本%d" % i for i in range(18)] + [
    "テキストファイルURL", "テキストファイル最終更新日", "テキストファイル符号化方式", "テキストファイル文字集合",
    "テキストファイル修正回数", "XHTML/HTMLファイルURL", "XHTML/HTMLファイル最終更新日",
    "XHTML/HTMLファイル符号化方式", "XHTML/HTMLファイル文字集合", "XHTML/HTMLファイル修正回数"]
EXTENDED_ROW = dict.fromkeys(EXTENDED_LABELS, "")
EXTENDED_ROW.update({"作品ID": "000101", "作品名": "舞姫", "作品名読み": "まいひめ", "人物ID": "000001",
                     "姓": "森", "名": "鴎外", "姓読み": "もり", "名読み": "おうがい", "姓ローマ字": "Mori",
                     "名ローマ字": "Ogai"})
EXTENDED_CSV = ("\ufeff" + ",".join(EXTENDED_LABELS) + "\r\n"
                + ",".join('"%s"' % EXTENDED_ROW[l] for l in EXTENDED_LABELS) + "\r\n").encode("utf-8")
EXTENDED = cat.zipped(EXTENDED_CSV, "list_person_all_extended_utf8.csv", (2025, 3, 4, 5, 6, 8))
EXTENDED_LATER = cat.zipped(EXTENDED_CSV.replace("まいひめ".encode(), "まいひめ2".encode()),
                            "list_person_all_extended_utf8.csv", (2026, 1, 2, 3, 4, 6))

STALL = threading.Event()  # set to let a stalled answer go


def route(path):
    """(status, body, Content-Length, seconds to wait first, stall after
    the first bytes)"""
    return {
        "/new.zip": (200, NEW, len(NEW), 0, False),
        "/later.zip": (200, LATER, len(LATER), 0, False),
        "/old.zip": (200, OLD, len(OLD), 0, False),
        "/missing.zip": (404, b"not here\n", 9, 0, False),
        "/broken.zip": (500, b"broken\n", 7, 0, False),
        "/page.zip": (200, b"<!DOCTYPE html>\n<html><body>Moved</body></html>\n", 48, 0, False),
        "/cut.zip": (200, NEW[:len(NEW) // 2], len(NEW), 0, False),
        "/readme.zip": (200, cat.zipped(b"readme\r\n", "readme.txt"), None, 0, False),
        "/silent.zip": (200, NEW, len(NEW), 30, False),
        "/stalled.zip": (200, NEW, len(NEW), 0, True),
        "/bomb.zip": (200, BOMB, len(BOMB), 0, False),
        "/flipped.zip": (200, FLIPPED, len(FLIPPED), 0, False),
        "/extended.zip": (200, EXTENDED, len(EXTENDED), 0, False),
        "/extended-later.zip": (200, EXTENDED_LATER, len(EXTENDED_LATER), 0, False),
        "/extended-cut.zip": (200, EXTENDED[:len(EXTENDED) // 2], len(EXTENDED), 0, False),
        "/extended-catalogue.zip": (200, NEW, len(NEW), 0, False),
    }.get(path, (404, b"", 0, 0, False))


class Handler(http.server.BaseHTTPRequestHandler):
    arrived = threading.Event()

    plain = ""  # the plain HTTP server's address, where /to-http.zip sends the client

    def do_GET(self):
        Handler.arrived.set()
        if self.path == "/to-http.zip":
            self.send_response(302)
            self.send_header("Location", Handler.plain + "/new.zip")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if self.path in ("/large.zip", "/trickle.zip"):
            return self.endless(self.path == "/trickle.zip")
        status, body, length, wait, stall = route(self.path)
        if wait:
            STALL.wait(wait)
            return
        self.send_response(status)
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        if stall:
            self.wfile.write(body[:100])
            self.wfile.flush()
            STALL.wait(30)
            return
        self.wfile.write(body)
        self.close_connection = True

    def endless(self, trickle):
        """LARGE bytes of an archive that never ends: at once, or two bytes
        at a time, often enough never to stall."""
        self.send_response(200)
        self.send_header("Content-Length", str(LARGE))
        self.end_headers()
        chunk = b"PK\3\4" + bytes(1 << 20)
        try:
            while not STALL.is_set():
                self.wfile.write(chunk[:2] if trickle else chunk)
                self.wfile.flush()
                if trickle:
                    STALL.wait(0.3)
        except OSError:
            pass

    def log_message(self, *args):
        pass


def serve(tls_context=None):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if tls_context:
        server.socket = tls_context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def contents(archive: bytes):
    """The records (the label line among them) and the work IDs of an
    archive's catalogue, read here with Python's own CSV reader."""
    data = zipfile.ZipFile(io.BytesIO(archive)).read(zipfile.ZipFile(io.BytesIO(archive)).infolist()[0])
    text = data.decode("utf-8-sig") if data.startswith(b"\xef\xbb\xbf") else data.decode("cp932")
    rows = list(csv.reader(io.StringIO(text, newline="")))
    return len(rows), {row[2] for row in rows[1:] if len(row) > 2}


def describe(archive: bytes) -> str:
    name, crc = cat.edition(archive)
    return "%s, %d records, CRC-32 %08x" % (name, contents(archive)[0], crc)


class Update(harness.RunTestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = serve()
        cls.base = "http://127.0.0.1:%d" % cls.server.server_address[1]
        Handler.plain = cls.base
        with open(harness.OPTIONS["--embedded"], "rb") as f:
            cls.embedded = f.read()
        cls.wine = any("wine" in os.path.basename(w) for w in harness.PROGRAM or [])

    @classmethod
    def tearDownClass(cls):
        STALL.set()
        cls.server.shutdown()

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="velmora-update-")
        self.folder = os.path.join(self.dir, "data", "velmora")
        self.file = os.path.join(self.folder, "list_person_all.zip")
        self.env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
        self.env.update(XDG_DATA_HOME=os.path.join(self.dir, "data"), HOME=os.path.join(self.dir, "home"),
                        VELMORA_TIMEOUT="2", NO_PROXY="127.0.0.1", WINEDEBUG="-all")
        if self.wine:
            # The Windows program keeps its data in %LOCALAPPDATA%\VELMORA,
            # which wine sets to the profile of its server's user: a prefix
            # (and so a server) and a user of this test's own, whatever runs
            # beside it in the runner's prefix.
            prefix = wine_prefix(harness.PROGRAM) + "-update"
            self.env.update(USER="velmora-update", LOGNAME="velmora-update", VELMORA_WINEPREFIX=prefix)
            self.folder = os.path.join(prefix, "drive_c", "users", "velmora-update", "AppData", "Local", "VELMORA")
            self.file = os.path.join(self.folder, "list_person_all.zip")
            self.windows_file = "C:\\users\\velmora-update\\AppData\\Local\\VELMORA\\list_person_all.zip"
            shutil.rmtree(self.folder, ignore_errors=True)

    def tearDown(self):
        shutil.rmtree(self.dir)
        if self.wine:
            shutil.rmtree(self.folder, ignore_errors=True)

    def run_program(self, *args, env=None, stdin=b"", limit=False):
        """`limit`: in an address space of 300 MB, which no refusal may need."""
        return subprocess.run(self.program() + list(args), input=stdin, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, cwd=self.dir, env=env or self.env, timeout=120,
                              preexec_fn=limited if limit else None)

    def update(self, path, **kw):
        return self.run_program("--update=" + self.base + path, **kw)

    def installed(self):
        with open(self.file, "rb") as f:
            return f.read()

    def folder_files(self):
        return sorted(os.listdir(self.folder)) if os.path.isdir(self.folder) else []

    def shown_file(self):
        return self.windows_file if self.wine else self.file

    # --update with --update-extended: both lists, or neither.

    def update_both(self, catalogue, extended):
        return self.run_program("--update=" + self.base + catalogue, "--update-extended=" + self.base + extended)

    def extended_file(self):
        return os.path.join(self.folder, "list_person_all_extended_utf8.zip")

    def both_installed(self):
        with open(self.extended_file(), "rb") as f:
            return self.installed(), f.read()

    def test_both_installed_and_used(self):
        result = self.update_both("/new.zip", "/extended.zip")
        self.assertEqual((result.stderr, result.returncode), (b"", 0))
        self.assertEqual(self.both_installed(), (NEW, EXTENDED))
        shown = self.extended_file() if not self.wine else self.windows_file.replace(
            "list_person_all.zip", "list_person_all_extended_utf8.zip")
        lines = result.stdout.decode().split("\r\n")
        self.assertEqual(lines[2], "extended: list_person_all_extended_utf8.csv, 2025-03-04 05:06:08, 2 records, "
                                   "CRC-32 %08x, in %s" % (cat.crc32(EXTENDED_CSV), shown))
        self.assertEqual(self.folder_files(), ["list_person_all.zip", "list_person_all_extended_utf8.zip"])
        # The next runs use both: the reading finds 舞姫, and --version names the list.
        run = self.run_program("--loose", "--utf8", "--format=tsv", "まいひめ")
        self.assertEqual(run.returncode, 0, run.stderr)
        rows = run.stdout.decode().splitlines()
        self.assertEqual(len(rows), 2)
        self.assertEqual(rows[1].split("\t")[3:5], ["000101", "舞姫"])
        self.assertEqual(rows[1].split("\t")[15], "まいひめ")
        version = self.run_program("--version").stdout.decode().split("\r\n")[2]
        self.assertEqual(version, "extended: list_person_all_extended_utf8.csv, 2025-03-04 05:06:08, 2 records, "
                                  "CRC-32 %08x, from %s (UTF-8)" % (cat.crc32(EXTENDED_CSV), shown))

    def assertBothUnchanged(self, result, which):
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, b"")
        lines = result.stderr.decode().splitlines()
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertRegex(lines[0], "^velmora: the update %sfrom .*; the catalogue and the extended list in use "
                                   "are unchanged$" % which)
        self.assertEqual(self.both_installed(), (NEW, EXTENDED))
        self.assertEqual(self.folder_files(), ["list_person_all.zip", "list_person_all_extended_utf8.zip"])

    def test_either_failing_leaves_both(self):
        self.assertEqual(self.update_both("/new.zip", "/extended.zip").returncode, 0)
        for catalogue, extended, which in [
            ("/later.zip", "/missing.zip", "of the extended list "),
            ("/later.zip", "/extended-cut.zip", "of the extended list "),
            ("/later.zip", "/page.zip", "of the extended list "),
            ("/later.zip", "/extended-catalogue.zip", "of the extended list "),
            ("/later.zip", "/stalled.zip", "of the extended list "),
            ("/missing.zip", "/extended-later.zip", ""),
            ("/cut.zip", "/extended-later.zip", ""),
        ]:
            with self.subTest(catalogue=catalogue, extended=extended):
                self.assertBothUnchanged(self.update_both(catalogue, extended), which)

    def test_a_catalogue_that_cannot_be_put_in_place_takes_the_extended_list_back(self):
        if self.wine:
            self.skipTest("a folder in the catalogue's place is a POSIX rename's failure")
        self.assertEqual(self.update_both("/new.zip", "/extended.zip").returncode, 0)
        os.remove(self.file)
        os.makedirs(os.path.join(self.file, "in the way"))
        result = self.update_both("/later.zip", "/extended-later.zip")
        self.assertEqual(result.returncode, 1)
        self.assertRegex(result.stderr.decode(), "^velmora: the update from .* failed: cannot write .*; the catalogue "
                                                 "and the extended list in use are unchanged\n$")
        with open(self.extended_file(), "rb") as f:
            self.assertEqual(f.read(), EXTENDED)
        # With no extended list before, none is left behind.
        os.remove(self.extended_file())
        result = self.update_both("/later.zip", "/extended-later.zip")
        self.assertEqual(result.returncode, 1)
        self.assertFalse(os.path.exists(self.extended_file()))

    def test_a_catalogue_from_elsewhere_comes_alone(self):
        result = self.update("/new.zip")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.folder_files(), ["list_person_all.zip"])

    def test_a_newer_edition_is_installed_and_searched(self):
        result = self.update("/new.zip")
        self.assertEqual(result.stderr, b"")
        self.assertEqual(result.returncode, 0)
        self.assertEqual(self.installed(), NEW)
        _, had_works = contents(self.embedded)
        _, new_works = contents(NEW)
        self.assertEqual(result.stdout.decode().split("\r\n"), [
            "had: %s (embedded)" % describe(self.embedded),
            "installed: %s, in %s" % (describe(NEW), self.shown_file()),
            "works: %d added, %d removed" % (len(new_works - had_works), len(had_works - new_works)),
            ""])

        # The next runs search it; --catalogue=embedded the built-in one.
        version = self.run_program("--version").stdout.decode().split("\r\n")[1]
        self.assertEqual(version, "catalogue: %s, from %s" % (describe(NEW), self.shown_file()))
        run = self.run_program(stdin=b"Wonderland\n")
        self.assertSameBytes(run.stdout, harness.Session(cat.records()).search(b"Wonderland", [3]).stdout(),
                             "standard output")
        version = self.run_program("--catalogue=embedded", "--version").stdout.decode().split("\r\n")[1]
        self.assertEqual(version, "catalogue: %s" % describe(self.embedded))

        # An update over it: what it had and what it has now.
        result = self.update("/later.zip")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.installed(), LATER)
        lines = result.stdout.decode().split("\r\n")
        self.assertEqual(lines[0], "had: %s, from %s" % (describe(NEW), self.shown_file()))
        self.assertEqual(lines[2], "works: 2 added, 1 removed")
        self.assertEqual(self.folder_files(), ["list_person_all.zip"])

    def test_an_older_edition_is_installed_but_not_searched(self):
        result = self.update("/old.zip")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.installed(), OLD)
        self.assertIn("the embedded catalogue is as new", result.stdout.decode())
        version = self.run_program("--version").stdout.decode().split("\r\n")[1]
        self.assertEqual(version, "catalogue: %s" % describe(self.embedded))

    def assertFailed(self, result, why):
        """One line that says why, status 1, the edition before in place
        and nothing else left in the folder."""
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, b"")
        lines = result.stderr.decode().splitlines()
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertRegex(lines[0], "^velmora: the update from .* " + why)
        self.assertEqual(self.installed(), NEW)
        self.assertEqual(self.folder_files(), ["list_person_all.zip"])

    def test_failures_leave_the_edition_in_place(self):
        self.assertEqual(self.update("/new.zip").returncode, 0)
        for path, why in [
            ("/missing.zip", "failed: the server answered 404;"),
            ("/broken.zip", "failed: the server answered 500;"),
            ("/page.zip", r"failed: what came \(48 bytes\) is a web page, not a ZIP archive;"),
            ("/cut.zip", "failed: .*"),
            ("/readme.zip", 'failed: the archive\'s entry "readme.txt" is not the catalogue'),
            ("/silent.zip", "failed: no answer for 2 seconds"),
            ("/stalled.zip", "failed: no answer for 2 seconds"),
        ]:
            with self.subTest(path):
                self.assertFailed(self.update(path), why)

    def test_hostile_answers_leave_the_edition_in_place(self):
        self.assertEqual(self.update("/new.zip").returncode, 0)
        for path, why, env in [
            ("/bomb.zip", r'failed: the archive\'s entry "list_person_all.csv" inflates to 100 MiB, more than the '
                          r'64 MiB a catalogue may have;', None),
            ("/flipped.zip", r"failed: the catalogue archive's data does not match its CRC-32 \(%08x in its "
                             r"header, [0-9a-f]{8} in its data\);" % cat.crc32(cat.sjis_text(TEXT)), None),
            ("/large.zip", r"failed: what came is larger than 32 MiB;", None),
            ("/trickle.zip", r"failed: not all of it came within 20 seconds;", dict(self.env, VELMORA_TIMEOUT="1")),
        ]:
            with self.subTest(path):
                start = time.monotonic()
                self.assertFailed(self.update(path, env=env, limit=not self.wine), why)
                self.assertLess(time.monotonic() - start, 30)

    def test_an_edition_older_than_the_one_installed_is_not_installed(self):
        self.assertEqual(self.update("/later.zip").returncode, 0)
        result = self.update("/new.zip")
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(result.stdout.decode(), "not installed: the edition downloaded (%s) is older than the one "
                         "installed (%s, in %s)\r\n" % (cat.edition(NEW)[0], cat.edition(LATER)[0], self.shown_file()))
        self.assertEqual(self.installed(), LATER)
        self.assertEqual(self.folder_files(), ["list_person_all.zip"])

    def test_an_address_after_update_is_refused(self):
        result = self.run_program("--update", self.base + "/new.zip")
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stderr.decode().replace("\r\n", "\n"), "velmora: option '--update' takes no keywords; to name an address, "
                         "write '--update=%s/new.zip'; try 'velmora --help'\n" % self.base)
        self.assertFalse(os.path.exists(self.folder))

    def test_staged_files_of_ended_runs_are_removed(self):
        self.assertEqual(self.update("/new.zip").returncode, 0)
        # pid_max is at most 2^22: 999999999 is no process; this test's own is.
        stale = "list_person_all.zip.999999999.0123456789abcdef.part"
        live = "list_person_all.zip.%d.0123456789abcdef.part" % os.getpid()
        # Under wine, process IDs are wine's own: this test's is none of them.
        kept = [] if self.wine else [live]
        for name in [stale] + kept:
            with open(os.path.join(self.folder, name), "wb") as f:
                f.write(b"part")
        self.assertEqual(self.update("/later.zip").returncode, 0)
        self.assertEqual(self.folder_files(), sorted(["list_person_all.zip"] + kept))

    def test_a_folder_others_may_write_in_is_not_written_in(self):
        if self.wine:
            self.skipTest("Windows folders have access lists, not modes")
        self.assertEqual(self.update("/new.zip").returncode, 0)
        os.chmod(self.folder, 0o777)
        self.assertFailed(self.update("/later.zip"), "failed: the folder %s may be written in by others; nothing is "
                          "written in it;" % self.folder)

    def test_a_failed_first_update_creates_nothing(self):
        result = self.update("/missing.zip")
        self.assertEqual(result.returncode, 1)
        self.assertFalse(os.path.exists(self.folder))

    def test_no_server_at_all(self):
        self.assertEqual(self.update("/new.zip").returncode, 0)
        with socket_closed() as port:
            self.assertFailed(self.run_program("--update=http://127.0.0.1:%d/new.zip" % port), "failed: .*")

    def test_a_signal_ends_the_update_cleanly(self):
        if self.wine:
            self.skipTest("signals do not reach a Windows program under wine as they do a Linux one")
        self.assertEqual(self.update("/new.zip").returncode, 0)
        Handler.arrived.clear()
        proc = subprocess.Popen(self.program() + ["--update=" + self.base + "/stalled.zip"], cwd=self.dir,
                                env=dict(self.env, VELMORA_TIMEOUT="60"), stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        self.assertTrue(Handler.arrived.wait(30))
        time.sleep(0.5)
        proc.send_signal(signal.SIGTERM)
        out, err = proc.communicate(timeout=30)
        self.assertFailed(subprocess.CompletedProcess([], proc.returncode, out, err), "was interrupted;")

    def test_https_with_a_certificate_trusted_explicitly(self):
        tls = tls_files(self.dir)
        if not tls:
            self.skipTest("no openssl")
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(*tls)
        server = serve(context)
        try:
            url = "--update=https://127.0.0.1:%d/new.zip" % server.server_address[1]
            untrusted = self.run_program(url, env=dict(self.env, CURL_CA_BUNDLE=""))
            self.assertEqual(untrusted.returncode, 1)
            self.assertIn(b"certificate", untrusted.stderr)
            self.assertFalse(os.path.exists(self.file))
            if self.wine:
                self.skipTest("WinHTTP trusts the system's certificate store alone: a refusal is all it shows")
            trusted = self.run_program(url, env=dict(self.env, CURL_CA_BUNDLE=tls[0]))
            self.assertEqual(trusted.returncode, 0, trusted.stderr)
            self.assertEqual(self.installed(), NEW)
            # Sent on from HTTPS to plain HTTP: refused, and said so.
            self.assertFailed(self.run_program(url.replace("new.zip", "to-http.zip"),
                                               env=dict(self.env, CURL_CA_BUNDLE=tls[0])),
                              "failed: the server sent the download on from HTTPS to plain HTTP, which is refused;")
        finally:
            server.shutdown()
            server.socket.close()


class socket_closed:
    """A port on 127.0.0.1 where nothing listens."""

    def __enter__(self):
        import socket
        s = socket.socket()
        s.bind(("127.0.0.1", 0))
        self.port = s.getsockname()[1]
        s.close()
        return self.port

    def __exit__(self, *args):
        pass


def limited():
    import resource
    # Not under AddressSanitizer, whose shadow memory alone is larger.
    if os.environ.get("VELMORA_TEST_SANITIZED") != "1":
        resource.setrlimit(resource.RLIMIT_AS, (300 << 20, 300 << 20))


def wine_prefix(program):
    """The wine prefix the runner (the first word of the program) sets."""
    with open(program[0]) as f:
        for row in f:
            if row.startswith("export WINEPREFIX="):
                return row.split("=", 1)[1].split()[0].strip("'\"")
    raise RuntimeError("no WINEPREFIX in " + program[0])


def tls_files(directory):
    """A self-signed certificate for 127.0.0.1 and its key, made with
    openssl; None without it."""
    cert, key = os.path.join(directory, "cert.pem"), os.path.join(directory, "key.pem")
    try:
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                        "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                        "-keyout", key, "-out", cert], check=True, capture_output=True, timeout=120)
    except (OSError, subprocess.CalledProcessError):
        return None
    return cert, key


if __name__ == "__main__":
    harness.main("--embedded")
