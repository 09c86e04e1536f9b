"""The program as a user installs it: `cmake --install` into a temporary
prefix, and the Debian package CPack makes, read back with dpkg-deb; in
both, the program found there runs and its manual pages render without a
warning.

    python3 test_install.py --build BUILD-DIR --source SOURCE-DIR --version 1.0.0.1
        --cmake CMAKE --cpack CPACK
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402

OPTIONS = {}

# Every file installed, under the prefix.
FILES = {
    "bin/velmora",
    "share/man/man1/velmora.1",
    "share/man/ja/man1/velmora.1",
    "share/doc/velmora/README.md",
}


def run(*args, **kw):
    return subprocess.run(list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600, **kw)


def files_under(root):
    return {os.path.relpath(os.path.join(d, f), root) for d, _, fs in os.walk(root) for f in fs}


def loaded_libraries(program):
    """The files of the shared libraries ldd says program loads, the dynamic
    loader among them (the kernel's vDSO is no file)."""
    result = run("ldd", program)
    assert result.returncode == 0, result.stderr
    paths = []
    for line in result.stdout.decode().splitlines():
        words = line.split("=>")[-1].split()
        if "not found" in line:
            raise AssertionError("ldd: " + line.strip())
        if words and words[0].startswith("/"):
            paths.append(words[0])
    return paths


def owning_packages(path):
    """The packages (without architecture) dpkg says installed path: asked
    for the path as the loader names it, then, where dpkg knows it by
    another (a merged /usr), for the file it resolves to."""
    for candidate in (path, os.path.realpath(path)):
        result = run("dpkg", "-S", candidate)
        owners = set()
        for line in result.stdout.decode().splitlines():
            if result.returncode == 0 and not line.startswith("diversion "):
                owners.update(o.strip().split(":")[0] for o in line.rsplit(": ", 1)[0].split(","))
        if owners:
            return owners
    return set()


class Installed(unittest.TestCase):
    """Checks of a tree that holds FILES under `prefix`."""

    def check_tree(self, prefix):
        program = os.path.join(prefix, "bin", "velmora")
        self.assertTrue(os.access(program, os.X_OK))
        result = run(program, "--version")
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(result.stdout.split(b"\r\n")[0], b"velmora " + OPTIONS["--version"].encode())
        with tempfile.TemporaryDirectory() as cwd:
            result = run(program, "end", cwd=cwd)
            self.assertEqual((result.returncode, result.stderr), (0, b""))
            with open(os.path.join(cwd, "log.txt"), "rb") as f:
                self.assertEqual(f.read(), b"end\r\n")
        with open(os.path.join(OPTIONS["--source"], "README.md"), "rb") as f:
            readme = f.read()
        with open(os.path.join(prefix, "share/doc/velmora/README.md"), "rb") as f:
            self.assertEqual(f.read(), readme)
        for page, heading in (("share/man/man1/velmora.1", "NAME"), ("share/man/ja/man1/velmora.1", "名前")):
            with self.subTest(page):
                path = os.path.join(prefix, page)
                # -ww: every warning; -k: the page's UTF-8 through preconv.
                result = run("groff", "-ww", "-k", "-man", "-Tutf8", "-P-cbou", path)
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                self.assertIn(heading, result.stdout.decode("utf-8"))
                result = run("man", "-l", path, env=dict(os.environ, MANWIDTH="80", LANG="C.UTF-8",
                                                         MAN_KEEP_STDERR="1"))
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                self.assertIn(b"velmora", result.stdout)


class Install(Installed):
    def test_install_into_a_prefix(self):
        with tempfile.TemporaryDirectory() as prefix:
            result = run(OPTIONS["--cmake"], "--install", OPTIONS["--build"], "--prefix", prefix)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(files_under(prefix), FILES)
            self.check_tree(prefix)


class DebianPackage(Installed):
    def test_package(self):
        with tempfile.TemporaryDirectory() as out:
            result = run(OPTIONS["--cpack"], "-G", "DEB", "-B", out,
                         "--config", os.path.join(OPTIONS["--build"], "CPackConfig.cmake"))
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            (deb,) = [f for f in os.listdir(out) if f.endswith(".deb")]
            deb = os.path.join(out, deb)
            fields = {}
            for name in ("Package", "Version", "Maintainer", "Architecture", "Description", "Depends", "Recommends",
                         "Section"):
                fields[name] = run("dpkg-deb", "-f", deb, name).stdout.decode().strip()
            arch = run("dpkg", "--print-architecture").stdout.decode().strip()
            self.assertEqual(fields["Package"], "velmora")
            self.assertEqual(fields["Version"], OPTIONS["--version"])
            self.assertEqual(fields["Maintainer"], "VELMORA project")
            self.assertEqual(fields["Architecture"], arch)
            self.assertTrue(fields["Description"].startswith("offline search of the Aozora Bunko catalogue"))
            self.assertIn("\n", fields["Description"], "no long description")
            # Each shared library the program loads, by its owning package.
            depends = {d.split()[0] for d in fields["Depends"].split(",") if d.strip()}
            program = os.path.join(OPTIONS["--build"], "velmora")
            libraries = loaded_libraries(program)
            self.assertTrue(libraries, "ldd names no library")
            for path in libraries:
                owners = owning_packages(path)
                self.assertTrue(owners, "no package owns %s" % path)
                self.assertTrue(owners & depends, "%s (%s) is not a dependency" % (", ".join(sorted(owners)), path))
            # libcurl, which --update opens when it runs, is recommended.
            self.assertIn("libcurl4", fields["Recommends"])
            listing = run("dpkg-deb", "-c", deb).stdout.decode().splitlines()
            files = {line.split()[-1] for line in listing if not line.startswith("d")}
            self.assertEqual(files, {"./usr/" + f for f in FILES})
            tree = os.path.join(out, "tree")
            self.assertEqual(run("dpkg-deb", "-x", deb, tree).returncode, 0)
            self.check_tree(os.path.join(tree, "usr"))


if __name__ == "__main__":
    parsed, rest = harness.parse_options(sys.argv, ("--build", "--source", "--version", "--cmake", "--cpack"))
    OPTIONS.update(parsed)
    unittest.main(argv=rest, verbosity=2)
