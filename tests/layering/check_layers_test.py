#!/usr/bin/env python3
"""The layering check on small trees: each rule is caught, with the file and line, and what
the layers allow passes."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                      "check-layers.py")

# Headers every case can include.
EXISTING = ["engine/core/Node.h", "engine/platform/Json.h", "engine/ui/Panel.h",
            "engine/ads/LocalAds.h", "engine/backend/sdl/SdlHost.h", "engine/script/Script.h",
            "engine/backend/host/Host.h", "puzzle/MiniGame.h",
            "progress/WorldData.h", "ui/Screen.h", "app/AppDelegate.h", "screens/Navigation.h",
            "screens/shop/Store.h", "screens/menu/MenuPrincipal.h", "tests/support/Input.h",
            "tools/levels/Simulate.h", "app/main/Options.h"]


def run_check(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in list(files.items()) + [(p, "#pragma once\n") for p in EXISTING]:
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            if not os.path.exists(full):
                with open(full, "w", encoding="utf-8") as f:
                    f.write(text)
        done = subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True,
                              text=True, check=False)
        # The findings; the closing summary line is left out.
        return done.returncode, [line for line in done.stdout.splitlines()
                                 if line and not line.startswith("check-layers: ")]


class IncludeRules(unittest.TestCase):
    # (file, included line, the finding's rule text or None when the include is allowed)
    CASES = [
        ("engine/core/Scene.cpp", '#include "engine/ui/Panel.h"',
         "points up: engine/core may use only engine/core"),
        ("engine/platform/Ads.cpp", '#include "engine/ui/Panel.h"',
         "points up: engine/platform may use only engine/platform, engine/core"),
        ("engine/ui/Text.cpp", '#include "engine/ads/LocalAds.h"',
         "points up: engine/ui may use only engine/ui, engine/platform, engine/core"),
        ("engine/ads/LocalAds.cpp", '#include "engine/ui/Panel.h"', None),
        ("engine/backend/sdl/SdlHost.cpp", '#include "engine/ads/LocalAds.h"', None),
        ("engine/ui/Panel.cpp", '#include "puzzle/MiniGame.h"',
         "points up: engine/ui may use only"),
        ("puzzle/Gameplay.cpp", '#include "engine/platform/Json.h"',
         "puzzle uses only engine/core"),
        ("puzzle/Gameplay.cpp", '#include "progress/WorldData.h"', "puzzle uses only engine/core"),
        ("puzzle/Gameplay.cpp", '#include "engine/core/Node.h"', None),
        ("progress/PlayerPrefs.cpp", '#include "ui/Screen.h"',
         "points up: progress may use only the layers below it"),
        ("ui/Utilities.cpp", '#include "app/AppDelegate.h"', "points up: ui may use only"),
        ("app/AppDelegate.cpp", '#include "screens/Navigation.h"', "points up: app may use only"),
        ("screens/shop/Store.cpp", '#include "screens/menu/MenuPrincipal.h"',
         "screens never include each other: screens/shop/ may include only its own files"),
        ("screens/shop/Popup.cpp", '#include "screens/shop/Store.h"', None),
        ("screens/shop/Store.cpp", '#include "screens/Navigation.h"', None),
        ("screens/Navigation.cpp", '#include "screens/shop/Store.h"', None),
        ("app/main/main.cpp", '#include "screens/menu/MenuPrincipal.h"',
         "only screens/Navigation.cpp includes the screens"),
        ("app/main/main.cpp", '#include "screens/Navigation.h"', None),
        ("ui/Screen.cpp", "#include <SDL.h>", "only engine/backend includes or links SDL"),
        ("engine/core/Clock.cpp", "#include <SDL2/SDL_timer.h>",
         "only engine/backend includes or links SDL"),
        ("engine/backend/sdl/SdlInput.cpp", "#include <SDL.h>", None),
        ("tests/engine/backend/sdl/SdlRendererTest.cpp", "#include <SDL_image.h>", None),
        ("engine/script/ScriptRunner.cpp", "#include <SDL.h>",
         "only engine/backend includes or links SDL"),
        ("tests/engine/script/ScriptTest.cpp", "#include <SDL_keycode.h>",
         "only engine/backend includes or links SDL"),
        ("engine/script/ScriptRunner.cpp", '#include "engine/backend/sdl/SdlHost.h"',
         "points up: engine/script may use only engine/script, engine/ads, engine/ui"),
        ("engine/script/NodeLookup.cpp", '#include "engine/ui/Panel.h"', None),
        ("engine/ads/LocalAds.cpp", '#include "engine/script/Script.h"',
         "points up: engine/ads may use only"),
        ("engine/backend/headless/HeadlessHost.cpp", '#include "engine/script/Script.h"', None),
        ("engine/backend/host/HostLoop.cpp", "#include <SDL.h>",
         "engine/backend/host names no SDL"),
        ("tests/engine/backend/host/HostLoopTest.cpp", "#include <SDL_events.h>",
         "engine/backend/host names no SDL"),
        ("engine/backend/host/HostLoop.cpp", '#include "engine/script/Script.h"', None),
        ("engine/backend/sdl/SdlHost.cpp", '#include "engine/backend/host/Host.h"', None),
        ("bench/engine/backend/RenderBench.cpp", "#include <SDL.h>", None),
        ("tests/screens/StoreTest.cpp", "#include <SDL.h>",
         "only engine/backend includes or links SDL"),
        ("tests/screens/StoreTest.cpp", '#include "screens/shop/Store.h"', None),
        ("ui/Screen.cpp", '#include "tests/support/Input.h"',
         "only tests, benchmarks and fuzz targets use tests/"),
        ("bench/screens/QuickGameBench.cpp", '#include "tests/support/Input.h"', None),
        ("progress/WorldData.cpp", '#include "tools/levels/Simulate.h"',
         "tools is a program: only its own files include it"),
        ("tools/levels/main.cpp", '#include "app/main/Options.h"',
         "app/main is a program: only its own files include it"),
        ("engine/render/DrawList.cpp", '#include "engine/core/Node.h"',
         "engine/render/DrawList.cpp is in no layer"),
        ("ui/Screen.cpp", "#include <rapidjson/document.h>", None),
    ]

    def test_each_rule_names_the_file_the_line_and_the_rule(self):
        for path, include, rule in self.CASES:
            with self.subTest(path=path, include=include):
                status, lines = run_check({path: "// one\n\n" + include + "\n"})
                if rule is None:
                    self.assertEqual((status, lines), (0, []))
                    continue
                self.assertEqual(status, 1)
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith("%s:3: %s: " % (path, include)), lines[0])
                self.assertIn(rule, lines[0])

    def test_a_header_beside_the_file_is_its_own_folder(self):
        status, lines = run_check({"tools/assets/native/fontgen.cpp": '#include "RgbaPng.h"\n',
                                   "tools/assets/native/RgbaPng.h": "#pragma once\n",
                                   "engine/core/Local.cpp": '#include "Node.h"\n'})
        self.assertEqual((status, lines), (0, []))

    def test_every_finding_of_a_file_is_listed(self):
        status, lines = run_check({"engine/core/Bad.cpp": '#include "engine/ui/Panel.h"\n'
                                                          '#include "ui/Screen.h"\n'
                                                          '#include <SDL.h>\n'})
        self.assertEqual(status, 1)
        self.assertEqual([line.split(": ")[0] for line in lines],
                         ["engine/core/Bad.cpp:1", "engine/core/Bad.cpp:2",
                          "engine/core/Bad.cpp:3"])


class CMakeRules(unittest.TestCase):
    LIBRARIES = {
        "engine/core/CMakeLists.txt": "velomind_library(vm_engine_core)\n",
        "engine/ui/CMakeLists.txt": "velomind_library(vm_engine_ui DEPS vm_engine_core)\n",
        "progress/CMakeLists.txt": "velomind_library(vm_progress DEPS vm_engine_core)\n",
    }

    def check(self, path, text):
        return run_check(dict(self.LIBRARIES, **{path: text}))

    def test_a_dependency_up_a_layer_is_named_at_its_line(self):
        status, lines = self.check(
            "engine/platform/CMakeLists.txt",
            "# Platform services.\nvelomind_library(vm_engine_platform DEPS vm_engine_core\n"
            "  vm_engine_ui   # the widgets\n  PkgConfig::VM_SQLITE3)\n")
        self.assertEqual(status, 1)
        self.assertEqual(len(lines), 1, lines)
        self.assertTrue(lines[0].startswith(
            "engine/platform/CMakeLists.txt:3: vm_engine_platform links vm_engine_ui "
            "(in engine/ui/): points up: engine/platform may use only"), lines[0])

    def test_target_link_libraries_is_read_past_its_keywords(self):
        status, lines = self.check(
            "puzzle/CMakeLists.txt",
            "add_library(vm_puzzle STATIC MiniGame.cpp)\n"
            "target_link_libraries(vm_puzzle PUBLIC velomind_options vm_engine_core\n"
            "  PRIVATE vm_progress)\n")
        self.assertEqual(status, 1)
        self.assertEqual(len(lines), 1, lines)
        self.assertTrue(lines[0].startswith("puzzle/CMakeLists.txt:3: vm_puzzle links vm_progress"))
        self.assertIn("puzzle uses only engine/core", lines[0])

    def test_sdl_is_linked_only_by_the_backend(self):
        sdl = ("pkg_check_modules(VM_SDL2 REQUIRED IMPORTED_TARGET sdl2)\n"
               "velomind_library(%s DEPS vm_engine_core PkgConfig::VM_SDL2)\n")
        status, lines = self.check("ui/CMakeLists.txt", sdl % "vm_ui")
        self.assertEqual(status, 1)
        self.assertEqual([line.split(": ")[0] for line in lines],
                         ["ui/CMakeLists.txt:1", "ui/CMakeLists.txt:2"])
        for line in lines:
            self.assertIn("only engine/backend includes or links SDL", line)
        self.assertEqual(self.check("engine/backend/sdl/CMakeLists.txt", sdl % "vm_backend_sdl"),
                         (0, []))
        for folder, target in (("engine/script", "vm_engine_script"),
                               ("engine/backend/host", "vm_backend_host")):
            status, lines = self.check(folder + "/CMakeLists.txt", sdl % target)
            self.assertEqual(status, 1)
            self.assertEqual(len(lines), 2, lines)

    def test_layers_linking_down_pass(self):
        self.assertEqual(self.check("ui/CMakeLists.txt",
                                    "velomind_library(vm_ui DEPS vm_engine_ui vm_progress)\n"),
                         (0, []))


if __name__ == "__main__":
    unittest.main()
