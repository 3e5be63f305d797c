"""Cases of the layer check: small trees written to a temporary folder, each with the violations
the check must report, or none."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

# Files most cases share: one public name per layer.
BASE = {
    "runtime/collector.h": "#pragma once\nvoid gc_collect_step();\n",
    "host/input.h": '#pragma once\n#include "runtime/collector.h"\nclass gxtkInput {};\n',
    "framework/app.h": '#pragma once\n#include "host/input.h"\nclass qv_app_App {};\n',
    "framework/roots.cpp": "void MarkRoots() {\n}\n",
    "game/world.h": '#pragma once\n#include "framework/app.h"\nstruct World : qv_app_App {};\n',
}

# (name, files added to BASE, expected violations as (path, line, words of the message)).
CASES = (
    # --- Trees that keep the rules
    ("the base tree", {}, []),
    ("includes down every layer",
     {"game/main.cpp": '#include "runtime/collector.h"\n#include "host/input.h"\n'
                       '#include "framework/app.h"\n#include "game/world.h"\n',
      "examples/demo/demo.cpp": '#include "demo.h"\n#include "framework/app.h"\n',
      "examples/demo/demo.h": "#pragma once\n"},
     []),
    ("names above in comments and strings only",
     {"runtime/object.h": "// Used by gxtkInput and qv_app_App.\n"
                          'const char* kText = "MarkRoots";\n/* __EMSCRIPTEN__ */\n'},
     []),
    ("a platform's own folder", {"host/web/page.cpp": "#ifdef __EMSCRIPTEN__\n#include <emscripten.h>\n#endif\n",
                                 "host/desktop/guard.cpp": "#include <csignal>\n#include <GLFW/glfw3.h>\n"},
     []),
    ("the host reaches its platforms", {"host/entry.cpp": '#include "host/desktop/window.h"\n',
                                        "host/desktop/window.h": "#pragma once\n"},
     []),
    ("the application's entry is the one name the host calls up through",
     {"host/entry.cpp": "int AppMain();\nint run() { return AppMain(); }\n",
      "framework/app.h": "#pragma once\nint AppMain();\n",
      "game/main.cpp": "int AppMain() {\n  return 0;\n}\n"},
     []),
    ("the host calling the framework's reset points up: the framework adds it as a start routine",
     {"host/entry.cpp": "int InitFrameworkGlobals();\n",
      "framework/globals.cpp": "int InitFrameworkGlobals() {\n  return 0;\n}\n"},
     [("host/entry.cpp", 1, "InitFrameworkGlobals, which framework/ defines")]),
    # --- Includes that point up
    ("runtime includes the framework", {"runtime/x.cpp": '#include "framework/y.h"\n'},
     [("runtime/x.cpp", 1, "framework/ is above runtime")]),
    ("runtime includes the host", {"runtime/x.h": '#pragma once\n#include "host/input.h"\n'},
     [("runtime/x.h", 2, "host/ is above runtime")]),
    ("host includes the game", {"host/desktop/x.cpp": '#include "game/world.h"\n'},
     [("host/desktop/x.cpp", 1, "game/ is above host/desktop")]),
    ("a relative path that climbs up", {"runtime/x.cpp": '#include "../framework/app.h"\n'},
     [("runtime/x.cpp", 1, "framework/ is above runtime")]),
    # --- Names that point up
    ("runtime names a host class", {"runtime/roots.h": "class gxtkInput;\nextern gxtkInput* input;\n"},
     [("runtime/roots.h", 1, "gxtkInput"), ("runtime/roots.h", 2, "gxtkInput")]),
    ("runtime calls a function the framework defines", {"runtime/sweep.cpp": "void sweep() { MarkRoots(); }\n"},
     [("runtime/sweep.cpp", 1, "MarkRoots, which framework/ defines")]),
    ("host names a framework class", {"host/app.cpp": "qv_app_App* app;\n"},
     [("host/app.cpp", 1, "qv_app_App")]),
    ("a hook is allowed only where it is listed", {"runtime/entry.cpp": "int run() { return AppMain(); }\n",
                                                   "game/main.cpp": "int AppMain() {\n  return 0;\n}\n"},
     [("runtime/entry.cpp", 1, "AppMain, which game/ defines")]),
    ("a file's private helpers are no layer's names",
     {"framework/shapes.cpp": "namespace {\n\nint corners() {\n  return 4;\n}\n\n}  // namespace\n",
      "runtime/x.cpp": "int corners = 4;\n"},
     []),
    # --- The platform outside its folders
    ("runtime names a platform macro", {"runtime/error.cpp": "#ifndef __EMSCRIPTEN__\nint x;\n#endif\n"},
     [("runtime/error.cpp", 1, "__EMSCRIPTEN__")]),
    ("the shared host names a platform macro", {"host/folder.cpp": "#if defined(_WIN32) || defined(__linux__)\n#endif\n"},
     [("host/folder.cpp", 1, "_WIN32"), ("host/folder.cpp", 1, "__linux__")]),
    ("runtime includes signals", {"runtime/error.cpp": "#include <csignal>\n#include <pthread.h>\n#include <vector>\n"},
     [("runtime/error.cpp", 1, "<csignal>"), ("runtime/error.cpp", 2, "<pthread.h>")]),
    ("the framework includes a platform's file", {"framework/x.cpp": '#include "host/web/page.h"\n'},
     [("framework/x.cpp", 1, "a platform's own file")]),
    ("the game includes the window system", {"game/x.cpp": "#include <GLFW/glfw3.h>\n"},
     [("game/x.cpp", 1, "<GLFW/glfw3.h>")]),
    ("an example names a platform macro", {"examples/demo.cpp": "#ifdef __EMSCRIPTEN__\n#endif\n"},
     [("examples/demo.cpp", 1, "__EMSCRIPTEN__")]),
)


def write_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)


class LayerCheck(unittest.TestCase):
    def test_cases(self):
        for name, added, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                write_tree(root, dict(BASE, **added))
                found = check_layers.check_tree(root)
                self.assertEqual(len(found), len(expected), "%s: %s" % (name, found))
                for (path, line, message), (want_path, want_line, words) in zip(found, expected):
                    self.assertEqual((path, line), (want_path, want_line), name)
                    self.assertIn(words, message, name)

    def test_exit_status_and_report(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, dict(BASE, **{"runtime/x.cpp": '#include "framework/app.h"\n'}))
            self.assertEqual(check_layers.main(["check_layers.py", root]), 1)
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, BASE)
            self.assertEqual(check_layers.main(["check_layers.py", root]), 0)


if __name__ == "__main__":
    unittest.main()
