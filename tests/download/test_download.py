"""The build's download of the catalogue, against a server of our own on
127.0.0.1: configuration of a scratch copy of the source tree (so that
neither the real data/ nor ../shared's catalogue is in reach), with
VELMORA_CATALOGUE_URL pointing at the server.

    python3 test_download.py --source SOURCE-DIR --cmake CMAKE

A good download is embedded (the program built from the copy names its
edition); an HTTP error, a transfer or an archive cut short, or a file that
is no ZIP archive stops configuration with one message and leaves nothing
in data/; once data/ holds the archive, nothing is downloaded again.
"""

import http.server
import io
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest
import zipfile

OPTIONS = {}
TIMEOUT = 900


def small_archive() -> bytes:
    text = "人物ID,著者名\r\n000001,青空 太郎\r\n".encode("cp932")
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo("small_list.csv", (2021, 6, 7, 8, 9, 10)), text, zipfile.ZIP_DEFLATED)
    return out.getvalue()


ARCHIVE = small_archive()
ARCHIVE_INFO = zipfile.ZipFile(io.BytesIO(ARCHIVE)).infolist()[0]

# path: (status, body, Content-Length sent)
ROUTES = {
    "/good.zip": (200, ARCHIVE, len(ARCHIVE)),
    "/missing.zip": (404, b"not here\n", 9),
    "/broken.zip": (500, b"broken\n", 7),
    "/transfer-cut.zip": (200, ARCHIVE[:len(ARCHIVE) // 2], len(ARCHIVE)),
    "/archive-cut.zip": (200, ARCHIVE[:-10], len(ARCHIVE) - 10),
    "/page.zip": (200, b"<html><body>Moved</body></html>\n", 32),
}


class Handler(http.server.BaseHTTPRequestHandler):
    requests = []

    def do_GET(self):
        Handler.requests.append(self.path)
        status, body, length = ROUTES.get(self.path, (404, b"", 0))
        self.send_response(status)
        self.send_header("Content-Length", str(length))
        self.end_headers()
        self.wfile.write(body)
        self.close_connection = True

    def log_message(self, *args):
        pass


class Download(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.base = "http://127.0.0.1:%d" % cls.server.server_address[1]
        cls.env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
        cls.env["NO_PROXY"] = "127.0.0.1"

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="velmora-download-")
        self.source = os.path.join(self.dir, "source")
        src = OPTIONS["--source"]
        os.mkdir(self.source)
        for name in ("CMakeLists.txt", "README.md"):
            shutil.copy(os.path.join(src, name), self.source)
        for name in ("cmake", "resources", "src", "tools"):
            shutil.copytree(os.path.join(src, name), os.path.join(self.source, name))
        self.data = os.path.join(self.source, "data")
        Handler.requests.clear()

    def tearDown(self):
        shutil.rmtree(self.dir)

    def configure(self, path, build="build"):
        return subprocess.run(
            [OPTIONS["--cmake"], "-S", self.source, "-B", os.path.join(self.dir, build),
             "-DBUILD_TESTING=OFF", "-DVELMORA_CATALOGUE_URL=" + self.base + path],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.env, timeout=TIMEOUT)

    def data_files(self):
        return sorted(os.listdir(self.data)) if os.path.isdir(self.data) else []

    def test_good_download_is_embedded_once(self):
        result = self.configure("/good.zip")
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(self.data_files(), ["list_person_all.zip"])
        with open(os.path.join(self.data, "list_person_all.zip"), "rb") as f:
            self.assertEqual(f.read(), ARCHIVE)
        self.assertEqual(Handler.requests, ["/good.zip"])

        build = os.path.join(self.dir, "build")
        made = subprocess.run([OPTIONS["--cmake"], "--build", build, "--target", "velmora", "-j2"],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=TIMEOUT)
        self.assertEqual(made.returncode, 0, made.stdout.decode()[-3000:])
        version = subprocess.run([os.path.join(build, "velmora"), "--version"], stdout=subprocess.PIPE,
                                 timeout=60).stdout.split(b"\r\n")[1].decode()
        self.assertEqual(version, "catalogue: small_list.csv, 2021-06-07 08:09:10, 2 records, CRC-32 %08x"
                         % ARCHIVE_INFO.CRC)

        # data/ holds the archive now: a fresh configuration takes it, even
        # with the server failing.
        result = self.configure("/broken.zip", "build2")
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(Handler.requests, ["/good.zip"])

    def test_failures_stop_configuration_and_leave_nothing(self):
        for path, says in (("/missing.zip", "404 Not Found"), ("/broken.zip", "500 Internal Server Error"),
                           ("/transfer-cut.zip", "download failed"), ("/archive-cut.zip", "cut short"),
                           ("/page.zip", "not a ZIP archive")):
            with self.subTest(path):
                result = self.configure(path, "build" + path.replace("/", "-"))
                self.assertNotEqual(result.returncode, 0)
                err = " ".join(result.stderr.decode().split())  # CMake breaks its lines
                self.assertEqual(err.count("CMake Error"), 1, err)
                self.assertIn("No catalogue archive to embed: from %s%s, " % (self.base, path), err)
                self.assertIn(says, err)
                self.assertEqual(self.data_files(), [])


if __name__ == "__main__":
    args, rest = iter(sys.argv[1:]), [sys.argv[0]]
    for arg in args:
        if arg in ("--source", "--cmake"):
            OPTIONS[arg] = next(args)
        else:
            rest.append(arg)
    unittest.main(argv=rest, verbosity=2)
