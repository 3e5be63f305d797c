#!/usr/bin/env python3
"""Layer check: the engine's layers point downward only, and the platforms stay in their folders.

    check_layers.py ROOT     checks the tree at ROOT; prints each violation as PATH:LINE: what,
                             then the count; exits 1 when there is any

The layers, ground first: runtime/ <- host/ <- framework/ <- game/ (examples/ sit with the game).
A file may include from its own layer and those below. host/desktop/, host/web/ and host/gles2/
hold the platforms: only the host reaches into them, and only they name a platform macro.
RULES below is the whole policy, one row per folder; the first row whose folder holds a file
applies to it. A lower layer also names nothing a higher one defines (a class, or a function
defined outside a file's private namespace); comments may mention them. UPWARD_HOOKS lists the
few names the host calls up through, each with its reason.
"""

import os
import re
import sys

LAYERS = ("runtime", "host", "framework", "game")
PLATFORM_FOLDERS = ("host/desktop/", "host/web/", "host/gles2/")

# Macros that tell one platform from another.
PLATFORM_MACRO = re.compile(
    r"\b(__EMSCRIPTEN__|EMSCRIPTEN|_WIN32|_WIN64|__linux__|__linux|linux|__gnu_linux__|"
    r"__APPLE__|__MACH__|__unix__|__unix|__ANDROID__|__FreeBSD__|__OpenBSD__|__NetBSD__|"
    r"_POSIX_VERSION|__CYGWIN__|__MINGW32__)\b")

# System headers that belong to a platform or to a device library: the window system, the browser,
# POSIX and glibc specifics, OpenGL and OpenAL.
PLATFORM_HEADER = re.compile(
    r"^(GLFW/|emscripten|GL/|GLES\d*/|AL/|X11/|windows\.h$|pthread\.h$|signal\.h$|csignal$|"
    r"setjmp\.h$|csetjmp$|unistd\.h$|sys/|malloc\.h$|dlfcn\.h$|execinfo\.h$|elfutils/|ucontext\.h$)")

# Names a lower layer may use although a higher one defines them: (folder, name, reason).
UPWARD_HOOKS = (
    ("host/", "AppMain", "the application's entry, which every program defines"),
    ("framework/app.h", "AppMain", "the application's entry, declared for the application"),
)


class Rule:
    def __init__(self, folder, may_include, platform_macros, platform_headers):
        self.folder = folder                      # a folder of the tree, "/"-terminated
        self.may_include = may_include            # the layers its includes and names may reach
        self.platform_macros = platform_macros    # may it name a platform macro?
        self.platform_headers = platform_headers  # may it include a platform or device header?


RULES = (
    #    folder          may include and name             macros headers
    Rule("runtime/", ("runtime",), False, False),
    Rule("host/desktop/", ("runtime", "host"), True, True),
    Rule("host/web/", ("runtime", "host"), True, True),
    Rule("host/gles2/", ("runtime", "host"), True, True),
    Rule("host/", ("runtime", "host"), False, True),
    Rule("framework/", ("runtime", "host", "framework"), False, False),
    Rule("game/", LAYERS, False, False),
    Rule("examples/", LAYERS, False, False),
)

SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def rule_for(path):
    for rule in RULES:
        if path.startswith(rule.folder):
            return rule
    return None


def strip_comments(text):
    """The text with comments and string and character literals blanked, line breaks kept."""
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
    return pattern.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


# What a layer defines for the others: classes and structs with a body or a base, and functions
# defined at the top of a file (not members, not in a file's private namespace).
CLASS_DEFINITION = re.compile(r"\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?[:{]")
FUNCTION_DEFINITION = re.compile(
    r"^(?![ \t#}]|static\b|namespace\b|using\b|template\b|return\b)[\w:<>,*& \t]*?"
    r"(?<![:\w])(\w+)\s*\([^;{}()]*(?:\([^;{}()]*\)[^;{}()]*)*\)\s*(?:const\s*)?(?:noexcept\s*)?\{",
    re.M)
PRIVATE_NAMESPACE = re.compile(r"^namespace \{.*?^\}  // namespace", re.S | re.M)


def defined_names(text):
    code = strip_comments(PRIVATE_NAMESPACE.sub("", text))
    names = set(CLASS_DEFINITION.findall(code))
    names.update(FUNCTION_DEFINITION.findall(code))
    names.discard("main")
    return names


def included_path(path, target):
    """The tree path a quoted include names: by its path from the root when it starts with a
    layer folder, else relative to the including file's folder."""
    first = target.split("/", 1)[0]
    if first in LAYERS:
        return os.path.normpath(target).replace(os.sep, "/")
    joined = os.path.normpath(os.path.join(os.path.dirname(path), target))
    return joined.replace(os.sep, "/")


def layer_of(tree_path):
    first = tree_path.split("/", 1)[0]
    return first if first in LAYERS else None


def hooked(path, name):
    return any(path.startswith(folder) and name == hook for folder, hook, _ in UPWARD_HOOKS)


def check_file(path, text, names_above=None):
    """The violations of one file: (line, message) pairs. path is relative to the root, with /;
    names_above maps each name a layer above this file's defines to that layer."""
    rule = rule_for(path)
    if rule is None:
        return []
    found = []
    lines = text.split("\n")
    for number, line in enumerate(lines, 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        bracket, target = match.groups()
        if bracket == '"':
            tree_path = included_path(path, target)
            layer = layer_of(tree_path)
            if layer is not None and layer not in rule.may_include:
                found.append((number, 'includes "%s": %s/ is above %s' %
                              (target, layer, rule.folder.rstrip("/"))))
            elif (not rule.folder.startswith("host/") and
                  any(tree_path.startswith(p) for p in PLATFORM_FOLDERS)):
                found.append((number, 'includes "%s": a platform\'s own file' % target))
        elif not rule.platform_headers and PLATFORM_HEADER.match(target):
            found.append((number, "includes <%s>: a platform or device header" % target))
    code = strip_comments(text).split("\n")
    for number, line in enumerate(code, 1):
        if INCLUDE.match(lines[number - 1]):
            continue
        if not rule.platform_macros:
            for match in PLATFORM_MACRO.finditer(line):
                found.append((number, "names the platform macro %s" % match.group(1)))
        for match in re.finditer(r"\b\w+\b", line):
            layer = (names_above or {}).get(match.group(0))
            if layer is not None and layer not in rule.may_include and not hooked(path, match.group(0)):
                found.append((number, "names %s, which %s/ defines" % (match.group(0), layer)))
    return found


def sources(root):
    """(path, text) of every source file the rules cover, in path order."""
    for top in sorted({r.folder.split("/", 1)[0] for r in RULES}):
        for folder, subfolders, files in os.walk(os.path.join(root, top)):
            subfolders.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    full = os.path.join(folder, name)
                    with open(full, encoding="utf-8", errors="replace") as f:
                        yield os.path.relpath(full, root).replace(os.sep, "/"), f.read()


def layer_names(files):
    """Each name a layer defines, mapped to the lowest layer that defines it."""
    owner = {}
    for path, text in files:
        layer = layer_of(path) or ("game" if path.startswith("examples/") else None)
        if layer is None:
            continue
        for name in defined_names(text):
            if name not in owner or LAYERS.index(layer) < LAYERS.index(owner[name]):
                owner[name] = layer
    return owner


def check_tree(root):
    """Every violation under root, as (path, line, message), in path order."""
    files = list(sources(root))
    names = layer_names(files)
    found = []
    for path, text in files:
        for line, message in check_file(path, text, names):
            found.append((path, line, message))
    return found


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().split("\n\n")[1], file=sys.stderr)
        return 2
    found = check_tree(argv[1])
    for path, line, message in found:
        print("%s:%d: %s" % (path, line, message))
    print("layer check: %d violation%s" % (len(found), "" if len(found) == 1 else "s"))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
