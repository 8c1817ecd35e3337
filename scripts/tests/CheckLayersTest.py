"""scripts/check-layers on the real tree and on small planted trees, one per kind of fault it must catch."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../.."))
SCRIPT = os.path.join(ROOT, "scripts", "check-layers")


def run(root):
    return subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)


def plant(files):
    """A tree of the given {path: text}; every header named in an include exists somewhere in it."""
    tmp = tempfile.TemporaryDirectory()
    for path, text in files.items():
        full = os.path.join(tmp.name, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)
    return tmp


BASE = {
    "plugin-contract/Records.h": "#pragma once\n",
    "platform/PlFile.h": '#include "Records.h"\n',
    "common/IniFile.h": '#include "PlFile.h"\n',
    "engine/document/Doc.h": '#include "IniFile.h"\n#include <vector>\n',
    "components/Widget.h": '#include "Doc.h"\n',
    "devices/Player.h": '#include "Doc.h"\n',
    "app/Main.cpp": '#include "Widget.h"\n#include "Player.h"\n',
    "plugins/sdk/Entry.h": '#include "IniFile.h"\n',
    "plugins/wav/Wav.cpp": '#include "Entry.h"\n#include "Records.h"\n',
    "testing/Fake.h": '#include "Player.h"\n',
    "engine/document/tests/DocTest.cpp": '#include "Fake.h"\n#include "Main.h"\n',
    "app/Main.h": "#pragma once\n",
}


class CheckLayers(unittest.TestCase):
    def test_the_project_tree_keeps_its_layers(self):
        result = run(ROOT)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_a_tree_in_order_passes(self):
        with plant(BASE) as root:
            result = run(root)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_build_trees_are_not_read(self):
        generated = {"build/gen/moc_predefs.h": "", "build-sanitize/gen/moc_predefs.h": "",
                     "build-sanitize/engine/Up.cpp": '#include "Player.h"\n'}
        with plant({**BASE, **generated}) as root:
            result = run(root)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_planted_faults_fail(self):
        cases = [
            ("upward include", {"platform/Bad.cpp": '#include "IniFile.h"\n'}, "higher layer"),
            ("contract calls up", {"plugin-contract/Bad.h": '#include "PlFile.h"\n'}, "higher layer"),
            ("engine reaches devices", {"engine/clip/Clip.cpp": '#include "Player.h"\n'}, "higher layer"),
            ("sideways", {"components/Bad.cpp": '#include "Player.h"\n'}, "beside it"),
            ("plug-in uses the program", {"plugins/wav/Bad.cpp": '#include "Doc.h"\n'}, "program's"),
            ("plug-in uses another", {"plugins/flac/Flac.h": "#pragma once\n",
                                      "plugins/wav/Bad.cpp": '#include "Flac.h"\n'}, "another"),
            ("product uses test support", {"app/Bad.cpp": '#include "Fake.h"\n'}, "test support"),
            ("header name twice", {"engine/undo/PlFile.h": "#pragma once\n"}, "not unique"),
        ]
        for name, extra, words in cases:
            with self.subTest(name), plant({**BASE, **extra}) as root:
                result = run(root)
                self.assertEqual(result.returncode, 1, name)
                self.assertIn(words, result.stdout)


if __name__ == "__main__":
    unittest.main()
