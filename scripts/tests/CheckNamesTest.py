"""scripts/check-names on the real tree and on small planted trees, one per kind of fault it must catch."""
import unittest

from PlantedTree import ROOT, plant, runner

run = runner("check-names")


BASE = {
    "plugin-contract/ShortStr.h": "namespace shortstr {\nint size();\n}\n",
    "platform/File.h": "#pragma once\nnamespace velmor::platform {\nclass File {\n};\nbool removeFile();\n}\n",
    "platform/wave/WaveTypes.h": "namespace velmor::platform::wave {\nstruct WaveHeader {};\nstruct WaveOutCaps {};\n}\n",
    "common/IniFile.cpp": ('#include "File.h"\n// PlFile was its old name\nnamespace velmor {\nnamespace {\n'
                           'const char* kName = "namespace platform {";\n}\nnamespace fs = std::filesystem;\n}\n'),
    "engine/Doc.h": ("namespace velmor {\nnamespace detail {\nstruct Part {};\n}\nclass Doc {\n"
                     "    void platformCall();\n};\n}\n"),
    "engine/tests/DocTest.cpp": "namespace velmor::doctest {\nstruct Helper {};\n}\nusing namespace velmor;\n",
}


class CheckNames(unittest.TestCase):
    def test_the_project_tree_keeps_the_rules(self):
        result = run(ROOT)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_a_tree_by_the_rules_passes(self):
        with plant(BASE) as root:
            result = run(root)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_planted_faults_fail(self):
        cases = [
            ("namespace platform at global scope", {"platform/Old.h": "namespace platform {\nint x();\n}\n"},
             "namespace platform lies outside velmor"),
            ("a test namespace at global scope", {"engine/tests/T.cpp": "namespace edittest {\n}\n"},
             "namespace edittest lies outside velmor"),
            ("Pl-prefixed type", {"platform/Cd.h": "namespace velmor::platform {\nstruct PlSomething {};\n}\n"},
             "PlSomething keeps the Pl prefix"),
            ("pl-prefixed function", {"platform/Cd.cpp": "namespace velmor::platform {\nint plRead() { return 0; }\n}\n"},
             "plRead keeps the Pl prefix"),
            ("Pl-prefixed file", {"platform/PlCd.cpp": "namespace velmor::platform {\n}\n"}, "file name keeps"),
            ("prefix repeats the namespace",
             {"engine/Run.h": "namespace velmor::filters {\nclass FilterRun {};\nvoid filterAll();\n}\n"},
             "FilterRun repeats its namespace velmor::filters"),
            ("header not named after its class", {"engine/Undo.h": "namespace velmor {\nclass TUndoStore {};\n}\n"},
             "holds the one class TUndoStore but is named Undo"),
        ]
        for name, extra, words in cases:
            with self.subTest(name), plant({**BASE, **extra}) as root:
                result = run(root)
                self.assertEqual(result.returncode, 1, name + ": " + result.stdout)
                self.assertIn(words, result.stdout)


if __name__ == "__main__":
    unittest.main()
