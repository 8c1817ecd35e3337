"""scripts/check-layers on the real tree and on small planted trees, one per kind of fault it must catch."""
import unittest

from PlantedTree import ROOT, plant, runner

run = runner("check-layers")


BASE = {
    "plugin-contract/Records.h": "#pragma once\n",
    "platform/File.h": '#include "Records.h"\n',
    "common/IniFile.h": '#include "File.h"\n',
    "engine/document/Doc.h": '#include "IniFile.h"\n#include <vector>\n',
    "components/Widget.h": '#include "Doc.h"\n',
    "devices/Player.h": '#include "Doc.h"\n',
    "app/Main.cpp": '#include "Widget.h"\n#include "Player.h"\n',
    "plugins/sdk/Entry.h": '#include "IniFile.h"\n',
    "plugins/wav/Wav.cpp": '#include "Entry.h"\n#include "Records.h"\n',
    "testing/Fake.h": '#include "Player.h"\n',
    "engine/document/tests/DocTest.cpp": '#include "Fake.h"\n#include "Main.h"\n',
    "app/Main.h": "#pragma once\n",
    "common/CMakeLists.txt": "add_library(ini STATIC IniFile.cpp)\n",
    "engine/document/CMakeLists.txt": "add_library(doc STATIC Doc.cpp)\ntarget_link_libraries(doc PUBLIC ini)\n",
    "components/CMakeLists.txt": "add_library(widgets STATIC Widget.cpp)\ntarget_link_libraries(widgets PUBLIC ini)\n",
    "devices/CMakeLists.txt": ("add_library(player STATIC Player.cpp)\n"
                               "target_link_libraries(player PUBLIC doc) # widgets would be beside it\n"
                               "velmor_add_bench(player_bench SOURCES bench/B.cpp LIBRARIES player main fake)\n"),
    "app/CMakeLists.txt": "add_executable(main Main.cpp)\ntarget_link_libraries(main PRIVATE widgets\n  player doc)\n",
    "plugins/sdk/CMakeLists.txt": "add_library(velmor_plugin_sdk STATIC Entry.cpp)\n",
    "plugins/wav/CMakeLists.txt": "velmor_add_plugin(Wav VERSION 1.0.0.0 SOURCES Wav.cpp LIBRARIES widgets)\n",
    "testing/CMakeLists.txt": "add_library(fake STATIC Fake.cpp)\ntarget_link_libraries(fake PUBLIC main)\n",
    "engine/document/tests/CMakeLists.txt": "velmor_add_test(doc_test SOURCES DocTest.cpp LIBRARIES fake main)\n",
}


class CheckLayers(unittest.TestCase):
    def test_the_project_tree_keeps_its_layers(self):
        result = run(ROOT)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_a_tree_in_order_passes(self):
        with plant(BASE) as root:
            result = run(root)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_system_headers_named_like_project_ones_pass(self):
        with plant({**BASE, "platform/Sys.cpp": "#include <sound/IniFile.h>\n#include <vector>\n"}) as root:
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
            ("contract calls up", {"plugin-contract/Bad.h": '#include "File.h"\n'}, "higher layer"),
            ("engine reaches devices", {"engine/clip/Clip.cpp": '#include "Player.h"\n'}, "higher layer"),
            ("sideways", {"components/Bad.cpp": '#include "Player.h"\n'}, "beside it"),
            ("plug-in uses the program", {"plugins/wav/Bad.cpp": '#include "Doc.h"\n'}, "program's"),
            ("plug-in uses another", {"plugins/flac/Flac.h": "#pragma once\n",
                                      "plugins/wav/Bad.cpp": '#include "Flac.h"\n'}, "another"),
            ("product uses test support", {"app/Bad.cpp": '#include "Fake.h"\n'}, "test support"),
            ("header name twice", {"engine/undo/File.h": "#pragma once\n"}, "not unique"),
            ("angle include upward", {"plugins/wav/Bad.cpp": "#include <Doc.h>\n"}, "program's"),
            ("angle include with its folder", {"engine/clip/Clip.cpp": "#include <devices/Player.h>\n"},
             "higher layer"),
            ("link upward", {"common/CMakeLists.txt": "add_library(ini STATIC IniFile.cpp)\n"
                                                      "target_link_libraries(ini PRIVATE doc)\n"}, "higher layer"),
            ("link sideways", {"components/CMakeLists.txt": "add_library(widgets STATIC Widget.cpp)\n"
                                                            "target_link_libraries(widgets PUBLIC player)\n"},
             "beside it"),
            ("plug-in reaches the program through a component",
             {"components/CMakeLists.txt": "add_library(widgets STATIC Widget.cpp)\n"
                                           "target_link_libraries(widgets PUBLIC ini doc)\n"}, "doc through widgets"),
            ("product links test support", {"app/CMakeLists.txt": "add_executable(main Main.cpp)\n"
                                                                  "target_link_libraries(main fake)\n"},
             "test support"),
        ]
        for name, extra, words in cases:
            with self.subTest(name), plant({**BASE, **extra}) as root:
                result = run(root)
                self.assertEqual(result.returncode, 1, name)
                self.assertIn(words, result.stdout)


if __name__ == "__main__":
    unittest.main()
