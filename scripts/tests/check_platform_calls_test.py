#!/usr/bin/env python3
"""Runs scripts/check-platform-calls on small planted sources: calls outside platform/ are found, words in comments
and strings, other classes' members and exempt folders are not."""
import importlib.machinery
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check-platform-calls")
loader = importlib.machinery.SourceFileLoader("check_platform_calls", SCRIPT)
spec = importlib.util.spec_from_loader(loader.name, loader)
check = importlib.util.module_from_spec(spec)
loader.exec_module(check)


class CallsAreFound(unittest.TestCase):
    def test_calls_and_proc_paths_are_reported_with_their_line(self):
        for source, call in [
            ("if (::stat(p, &st) == 0) {}", "stat"),
            ("int r = stat (p, &st);", "stat"),
            ("x = lstat(p, &st) + fstat(fd, &st);", "lstat"),
            ("statx(AT_FDCWD, p, 0, STATX_SIZE, &sx);", "statx"),
            ("n = pread(fd, buffer, size, offset);", "pread"),
            ("n = ::pwrite64(fd, buffer, size, offset);", "pwrite64"),
            ("std::rename(a.c_str(), b.c_str());", "rename"),
            ("std::filesystem::rename(a, b, ec);", "rename"),
            ("fs::rename(a, b);", "rename"),
            ("if (!dladdr(address, &info)) return {};", "dladdr"),
            ("n = ::readlink(path, buffer, size);", "readlink"),
            ('read_symlink("/proc/self/exe", ec);', "/proc"),
            ('auto f = R"(/proc/cpuinfo)";', "/proc"),
        ]:
            faults = check.faults_in("engine/x/Unit.cpp", "// first line\n" + source + "\n")
            self.assertTrue(faults, source)
            self.assertTrue(faults[0].startswith("engine/x/Unit.cpp:2: "), faults)
            self.assertIn(call, faults[0])

    def test_words_that_are_not_such_calls_pass(self):
        for source in [
            "// stat(path) is read once here",
            "/* rename(a, b) would lose the link\n   and pread(fd) too */",
            'const char* help = "call rename(a, b) to move \\" stat(x)";',
            'const char* raw = R"x(stat(a) ")" rename(b))x";',
            "// the program path comes from /proc/self/exe",
            "struct stat st {};",
            "if (statFile(p) && isRename(q)) mystat(r);",
            "file.rename(name); QFile::rename(a, b); item->stat(x); platform::stat(y);",
            "#include <sys/stat.h>",
            "int n = 1'000'000; auto q = 'x'; rename_(n);",
        ]:
            self.assertEqual(check.faults_in("engine/x/Unit.cpp", source + "\n"), [], source)


class WholeTree(unittest.TestCase):
    def run_on(self, files):
        with tempfile.TemporaryDirectory() as root:
            for rel, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
                with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
                    f.write(text)
            return subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)

    def test_platform_tests_testing_and_benches_are_exempt_the_rest_is_not(self):
        exempt = {
            "platform/Unit.cpp": "int f() { return ::stat(p, &st); }\n",
            "engine/undo/tests/UndoTest.cpp": "TEST(A, B) { ::stat(p, &st); }\n",
            "testing/Helper.cpp": "void g() { ::rename(a, b); }\n",
            "common/bench/Bench.cpp": "void h() { pread(fd, b, n, o); }\n",
        }
        self.assertEqual(self.run_on(exempt).returncode, 0)
        result = self.run_on({**exempt, "app/Main.cpp": "\nvoid k() { ::lstat(p, &st); }\n"})
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.strip(), "app/Main.cpp:2: calls lstat() outside platform/")


if __name__ == "__main__":
    unittest.main()
