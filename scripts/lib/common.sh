# Shared by the scripts in scripts/: sourced, never run. Each script starts with
#   cd "$(dirname "$0")/.."
#   . scripts/lib/common.sh
# and finds here the repository's root, the virtual display, the Emscripten environment and the
# configure-and-build step, written once.

# The repository's root (the scripts change to it before sourcing this file).
root=$(pwd)

# Processors to build with.
hurlbane_jobs() { nproc; }

# The virtual display: a screen of 1024 x 768 for the command that follows. -a takes a free display
# number: other virtual servers may hold the usual one. As an array for commands that run another
# program, such as /usr/bin/time, which cannot run a shell function.
display_command=(xvfb-run -a -s "-screen 0 1024x768x24")

# with_display CMD...: runs CMD on the virtual display.
with_display() {
  "${display_command[@]}" "$@"
}

# with_display_if_none CMD...: runs CMD on the display there is, or on a virtual one when there is
# none.
with_display_if_none() {
  if [[ -n "${DISPLAY:-}" ]]; then
    "$@"
  else
    with_display "$@"
  fi
}

# emscripten_environment: Emscripten's tools run under Debian's python3 and node, whatever else is
# first on PATH, and its optimiser finds acorn among Debian's node modules. Exported into the
# calling shell.
emscripten_environment() {
  export PATH="/usr/bin:$PATH" EM_PYTHON=/usr/bin/python3 NODE_PATH=/usr/share/nodejs
}

# configure_build BUILD [CMAKE OPTION...]: configures the source tree into BUILD, quietly (errors
# still go to standard error).
configure_build() {
  local folder=$1
  shift
  cmake -S "$root" -B "$folder" "$@" >/dev/null
}

# configure_web_build BUILD [CMAKE OPTION...]: the same for the web, with Emscripten's toolchain, in
# the Emscripten environment (which it leaves exported).
configure_web_build() {
  local folder=$1
  shift
  emscripten_environment
  emcmake cmake -S "$root" -B "$folder" "$@" >/dev/null
}

# build_targets BUILD [TARGET...]: builds the targets named (every target when none) on every
# processor.
build_targets() {
  local folder=$1
  shift
  local targets=()
  [[ $# -gt 0 ]] && targets=(--target "$@")
  cmake --build "$folder" -j "$(hurlbane_jobs)" "${targets[@]}"
}
