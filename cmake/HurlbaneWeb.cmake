# The web build: the same sources compiled to WebAssembly with Emscripten, each application a page.
# Included by the engine's CMakeLists.txt when EMSCRIPTEN is set: `emcmake cmake -S . -B build-web`
# on this tree, or on any project that takes the engine with add_subdirectory or FetchContent.
#
# The web link and compile options travel on the engine's target (INTERFACE), so any executable
# that links Hurlbane::main and Hurlbane::engine links as a page script. Applications get their page
# from hurlbane_add_app (cmake/HurlbaneApp.cmake), which stages their data/ by the same rules as
# the desktop and then calls _hurlbane_web_page here. Used directly, for an executable target that
# links hurlbane_main (or host/main.cpp and the engine):
#   hurlbane_web_app(mygame TITLE "MY GAME" WIDTH 480 HEIGHT 640 DATA ${CMAKE_SOURCE_DIR}/mydata)
# gives, beside the target's output, mygame.html (our page from web/), mygame.js, mygame.wasm and
# mygame.data (the DATA folder packed as /data, with the default font unless the folder has its
# own). Open mygame.html through any web server of the page's own origin. The page, its script and
# the default font are found from this file's own folder, whichever project calls.
#
# What changes from the desktop build: the web platform's host files (host/web/, listed in
# cmake/HurlbaneSources.cmake) stand in for the desktop's (host/desktop/), and report the faults
# that WebAssembly raises as traps or not at all; the main loop runs unchanged
# and yields to the browser through Asyncify wherever it sleeps, waits or swaps buffers. Tests and
# benchmarks are not built here: tests/web drives the pages in a real browser instead, and their
# pages are built only when the engine is the top-level project.

include_guard(GLOBAL)

# The engine's source tree, for the engine's own folder scope (its link options and test pages);
# functions that other projects call find it from CMAKE_CURRENT_FUNCTION_LIST_DIR instead.
get_filename_component(HURLBANE_WEB_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# The test suites and benchmarks are desktop programs (tests/web drives the pages instead), and the
# installed package is the desktop engine: a web build has none of them. Each that is ON (given so,
# or ON by default) is turned off, in the cache too so that the cache says what is built, and the
# configure says so in one line rather than overriding the option in silence.
set(_hurlbane_desktop_only "")
foreach(name HURLBANE_TESTS HURLBANE_BENCH HURLBANE_INSTALL)
  if(${name})
    list(APPEND _hurlbane_desktop_only ${name})
  endif()
  if(DEFINED CACHE{${name}})
    set_property(CACHE ${name} PROPERTY VALUE OFF)
  endif()
  set(${name} OFF)
endforeach()
if(_hurlbane_desktop_only)
  list(JOIN _hurlbane_desktop_only ", " _hurlbane_desktop_only)
  message(STATUS "Web build: ${_hurlbane_desktop_only} set OFF: they apply to desktop builds "
    "only (scripts/test-web tests the pages)")
endif()
option(HURLBANE_WEB_STRESS "Build the drawing stress program as a page too" OFF)

# stb_image is one header of plain C; only its folder is taken from the build machine, never
# /usr/include itself, whose C library headers would shadow Emscripten's.
# Packs each page's data folder (web/pack_data.py). Kept in the cache: a project that takes the
# engine with add_subdirectory makes its pages from its own folder, where this folder's variables
# are not seen.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(HURLBANE_WEB_PYTHON "${Python3_EXECUTABLE}" CACHE INTERNAL
  "The interpreter that packs each page's data folder")

find_path(STB_INCLUDE_DIR stb_image.h PATHS /usr/include /usr/local/include PATH_SUFFIXES stb
  REQUIRED NO_CMAKE_FIND_ROOT_PATH)

# Emscripten's optimiser runs under node and needs its module acorn; without it the link fails
# after the whole engine has compiled. Asked here, of the node Emscripten's configuration names, in
# the environment the build will have: a node that cannot find acorn stops the configure with the
# line that fixes it (the guide's, for Debian's Emscripten and its node-acorn package).
function(_hurlbane_web_check_acorn)
  set(fix "env PATH=/usr/bin:$PATH EM_PYTHON=/usr/bin/python3 NODE_PATH=/usr/share/nodejs")
  find_program(em_config NAMES em-config HINTS "${EMSCRIPTEN_ROOT_PATH}" NO_CACHE)
  set(node "${CMAKE_CROSSCOMPILING_EMULATOR}")
  if(em_config)
    execute_process(COMMAND "${em_config}" NODE_JS OUTPUT_VARIABLE configured
      OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
    # Printed as a path, or as a Python list whose first item is the path.
    foreach(mark "[" "]" "'")
      string(REPLACE "${mark}" "" configured "${configured}")
    endforeach()
    string(REGEX REPLACE ",.*$" "" configured "${configured}")
    if(status EQUAL 0 AND NOT configured STREQUAL "")
      set(node "${configured}")
    endif()
  endif()
  if(node STREQUAL "")
    return()
  endif()
  execute_process(COMMAND "${node}" -e "require('acorn')" RESULT_VARIABLE status
    OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Emscripten's node (${node}) cannot find its module acorn, so every page's \
link would fail. Install Debian's node-acorn and run emcmake cmake and cmake --build under:\n  ${fix}")
  endif()
endfunction()
_hurlbane_web_check_acorn()

# Runtime errors travel as C++ exceptions, so catching them must be compiled in (Emscripten leaves
# it out by default).
add_compile_options(-fexceptions)

# OpenAL and WebGL come with Emscripten; the web platform makes its WebGL context on the page's
# canvas itself and the host draws through host/gles2, so no window library is linked (USE_GLFW=0:
# a call into one fails the link). Asyncify lets the main loop sleep by returning to the browser;
# memory grows because the collector's heap does.
set(HURLBANE_PLATFORM_LIBS "")
set(HURLBANE_WEB_LINK_OPTIONS
  -fexceptions
  -sUSE_GLFW=0
  -lopenal
  -sALLOW_MEMORY_GROWTH=1
  -sASYNCIFY=1
  # Asyncify saves every frame between the main loop and a wait, each with its live locals: a save
  # made 5,000 calls deep in an application's hooks did not fit in 64 KiB (the page aborted) and
  # fits in 4 MiB, taken from the heap only while the program waits.
  -sASYNCIFY_STACK_SIZE=4194304
  # The stack in memory checked where it grows, so that a runaway recursion ends in a reported
  # stack overflow instead of writing over the program's data below it.
  -sSTACK_OVERFLOW_CHECK=2
  # A Debug page keeps the function names for the call stack of a runtime error. Any other page
  # leaves them out of its .wasm and writes them beside it, in TARGET.js.symbols (lines
  # "index:name", the names demangled, some characters written "\XX" in hex), which the page
  # fetches only to show a report's call stack.
  $<$<CONFIG:Debug>:--profiling-funcs>
  $<$<NOT:$<CONFIG:Debug>>:--emit-symbol-map>
  -sEXPORTED_FUNCTIONS=_main,_hurlbane_web_report_fault
  "--pre-js=${HURLBANE_WEB_SOURCE_DIR}/web/hurlbane_pre.js")
# The browser's side of the web host, called from host/web/ as extern "C" functions: the page's
# waits, focus and gamepad, the state store in IndexedDB, and the fault reports' stacks. The ones
# that wait for the browser return to it through Asyncify, which must know them as its imports.
set(HURLBANE_WEB_JS_LIBRARIES
  "${HURLBANE_WEB_SOURCE_DIR}/web/library_page.js"
  "${HURLBANE_WEB_SOURCE_DIR}/web/library_state_store.js"
  "${HURLBANE_WEB_SOURCE_DIR}/web/library_fault.js"
  "${HURLBANE_WEB_SOURCE_DIR}/web/library_data_folder.js")
foreach(library ${HURLBANE_WEB_JS_LIBRARIES})
  list(APPEND HURLBANE_WEB_LINK_OPTIONS "--js-library=${library}")
endforeach()
list(APPEND HURLBANE_WEB_LINK_OPTIONS
  "-sASYNCIFY_IMPORTS=hurlbane_yield_to_browser,hurlbane_wait_for_wake,hurlbane_fetch_state,hurlbane_store_state"
  # Functions that never reach a wait (web/asyncify_remove.txt) are left as compiled, through each
  # page's own list (_hurlbane_web_page): Asyncify would otherwise instrument them for saving their
  # frames, about 40 KB of WebAssembly.
  # A page runs in a browser's window only: the script carries no start-up for other hosts.
  -sENVIRONMENT=web
  # A page's files are its data folder, read-only (web/library_data_folder.js): no general file
  # system is linked.
  -sFILESYSTEM=0)

# Every program on the engine is compiled with exceptions and linked with the options above: they
# travel on the engine's target, made by the engine's CMakeLists.txt after this file is read.
function(_hurlbane_web_engine_usage)
  target_compile_options(hurlbane_engine INTERFACE -fexceptions)
  target_link_options(hurlbane_engine INTERFACE ${HURLBANE_WEB_LINK_OPTIONS})
endfunction()
cmake_language(DEFER CALL _hurlbane_web_engine_usage)

# The canvas size the page shows before the program announces its window: the window's default
# when the application states no size, read from the one place that states it.
function(_hurlbane_web_default_size out_width out_height)
  file(STRINGS "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../host/app_window.h" lines
    REGEX "^constexpr int kAppWindowDefault(Width|Height) = [0-9]+;$")
  foreach(line ${lines})
    string(REGEX MATCH "(Width|Height) = ([0-9]+)" ignored "${line}")
    set(${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  endforeach()
  if(NOT Width OR NOT Height)
    message(FATAL_ERROR "host/app_window.h states no default window size")
  endif()
  set(${out_width} ${Width} PARENT_SCOPE)
  set(${out_height} ${Height} PARENT_SCOPE)
endfunction()

# hurlbane_web_app(TARGET [TITLE t] [WIDTH w] [HEIGHT h] [DATA folder] [KEYS html]
#                  [ADDRESS_ENVIRONMENT])
# Turns the executable TARGET, not made by hurlbane_add_app, into a page: its window setting and
# data/ are made as hurlbane_add_app makes them (TITLE defaults to TARGET), then its page.
# ADDRESS_ENVIRONMENT makes a measurement or test page whose address sets its environment (see
# _hurlbane_web_page).
function(hurlbane_web_app target)
  # The arguments hurlbane_add_app takes, parsed and checked as it does them.
  set(_hurlbane_app_caller hurlbane_web_app)
  _hurlbane_app_value_keywords(keywords)
  cmake_parse_arguments(PARSE_ARGV 1 WEB "ADDRESS_ENVIRONMENT" "${keywords}" "")
  _hurlbane_app_arguments(${target} WEB)
  if(WEB_ADDRESS_ENVIRONMENT)
    set_target_properties(${target} PROPERTIES HURLBANE_WEB_ADDRESS_ENVIRONMENT ON)
  endif()
  if(NOT DEFINED WEB_TITLE)
    set(WEB_TITLE "${target}")
  endif()
  _hurlbane_app_window(${target} ${target} TITLE "${WEB_TITLE}" ${size_arguments})
  _hurlbane_app_data(${target} ${data_arguments})
  _hurlbane_web_page(${target} TITLE "${WEB_TITLE}" KEYS "${WEB_KEYS}" ${size_arguments}
    DATA_FILES ${HURLBANE_DATA_FILES})
endfunction()

# _hurlbane_web_page(TARGET TITLE t [WIDTH w] [HEIGHT h] [KEYS html] [DATA_FILES file...])
# Links TARGET as TARGET.js with its staged data/ (the target property HURLBANE_DATA_FOLDER) packed
# as /data, and writes TARGET.html beside it. TITLE, WIDTH and HEIGHT are what the page shows until
# the program announces its window; KEYS, a line of HTML, tells the player the keys under the
# canvas; DATA_FILES relink the page when they change.
# A page's environment is its program's own. Only a measurement or test page whose target has the
# property HURLBANE_WEB_ADDRESS_ENVIRONMENT set (at any time before generation) takes the page's
# upper-case query parameters as environment variables (web/address_environment.js).
function(_hurlbane_web_page target)
  cmake_parse_arguments(PARSE_ARGV 1 WEB "" "TITLE;WIDTH;HEIGHT;KEYS" "DATA_FILES")
  set(web_folder "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../web")
  set(out "$<TARGET_FILE_DIR:${target}>")
  set(stage "${CMAKE_CURRENT_BINARY_DIR}/hurlbane_app/${target}")
  get_target_property(data ${target} HURLBANE_DATA_FOLDER)

  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  # The data folder, packed beside the script as TARGET.data before each link of the page (a data
  # file that changes links it again); the page fetches it before its program starts. The packing
  # also writes the link's options that depend on the folder: the Ogg Vorbis decoder is linked only
  # into a page whose data holds an Ogg stream, and the page's list of functions Asyncify leaves
  # alone names the decoder's only then (web/pack_data.py).
  set(HURLBANE_DATA_PACK "${target}.data")
  configure_file("${web_folder}/data_folder_pre.js.in" "${stage}/data_folder_pre.js" @ONLY)
  set(data_link_options "${stage}/data_folder_link_options.rsp")
  target_link_options(${target} PRIVATE "--pre-js=${stage}/data_folder_pre.js"
    "@${data_link_options}")
  add_custom_command(TARGET ${target} PRE_LINK
    COMMAND "${HURLBANE_WEB_PYTHON}" "${web_folder}/pack_data.py" "${data}"
      "${out}/${target}.data" "${data_link_options}" "${web_folder}/asyncify_remove.txt"
    COMMENT "Packing the data folder of ${target}" VERBATIM)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    "${web_folder}/hurlbane_pre.js" "${web_folder}/address_environment.js"
    "${web_folder}/library_page.js" "${web_folder}/library_state_store.js"
    "${web_folder}/library_fault.js" "${web_folder}/library_data_folder.js"
    "${web_folder}/data_folder_pre.js.in" "${web_folder}/pack_data.py"
    "${web_folder}/asyncify_remove.txt" ${WEB_DATA_FILES})
  set(address_environment "$<BOOL:$<TARGET_PROPERTY:${target},HURLBANE_WEB_ADDRESS_ENVIRONMENT>>")
  target_link_options(${target} PRIVATE
    "$<${address_environment}:--pre-js=${web_folder}/address_environment.js>")

  # Our page, named after the application, loading <target>.js.
  set(HURLBANE_WEB_SCRIPT "${target}.js")
  # The title is text, not HTML; KEYS is HTML of the application's own making.
  set(HURLBANE_WEB_TITLE "${WEB_TITLE}")
  string(REPLACE "&" "&amp;" HURLBANE_WEB_TITLE "${HURLBANE_WEB_TITLE}")
  string(REPLACE "<" "&lt;" HURLBANE_WEB_TITLE "${HURLBANE_WEB_TITLE}")
  string(REPLACE ">" "&gt;" HURLBANE_WEB_TITLE "${HURLBANE_WEB_TITLE}")
  string(REPLACE "\"" "&quot;" HURLBANE_WEB_TITLE "${HURLBANE_WEB_TITLE}")
  _hurlbane_web_default_size(HURLBANE_WEB_WIDTH HURLBANE_WEB_HEIGHT)
  if(DEFINED WEB_WIDTH)
    set(HURLBANE_WEB_WIDTH ${WEB_WIDTH})
  endif()
  if(DEFINED WEB_HEIGHT)
    set(HURLBANE_WEB_HEIGHT ${WEB_HEIGHT})
  endif()
  set(HURLBANE_WEB_KEYS
    "Keyboard and mouse go to the program. Sound starts at the first key or click.")
  if(NOT WEB_KEYS STREQUAL "")
    set(HURLBANE_WEB_KEYS "${WEB_KEYS}")
  endif()
  configure_file("${web_folder}/page.html" "${stage}/${target}.html" @ONLY)
  add_custom_target(${target}_web_page ALL
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${stage}/${target}.html"
      "${out}/${target}.html"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${web_folder}/page.css" "${out}/page.css"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${web_folder}/page.js" "${out}/page.js"
    COMMENT "Copying the page of ${target}" VERBATIM)
  add_dependencies(${target}_web_page ${target})
endfunction()

# The pages this repository builds besides its applications (the game and the examples come from
# hurlbane_add_app): the test applications that tests/web drives in the browser. Runs once the top
# CMakeLists.txt has made the engine's targets.
function(hurlbane_web_default_apps)
  # The test applications both suites drive (tests/apps: each ends in a runtime error), and those
  # of tests/web alone.
  file(GLOB web_test_apps CONFIGURE_DEPENDS "${HURLBANE_WEB_SOURCE_DIR}/tests/web/apps/*.cpp")
  foreach(source "${PROJECT_SOURCE_DIR}/tests/apps/divide_by_zero.cpp"
                 "${PROJECT_SOURCE_DIR}/tests/apps/raise_in_create.cpp"
                 "${PROJECT_SOURCE_DIR}/tests/apps/forgotten_field_idle.cpp"
                 "${PROJECT_SOURCE_DIR}/tests/apps/runaway_recursion.cpp"
                 "${PROJECT_SOURCE_DIR}/tests/apps/deep_frames.cpp" ${web_test_apps})
    get_filename_component(name "${source}" NAME_WE)
    add_executable(web_${name} "${source}" "${PROJECT_SOURCE_DIR}/host/main.cpp")
    target_link_libraries(web_${name} PRIVATE hurlbane_engine)
    # A test application's own data, when it has a folder NAME_data beside it.
    get_filename_component(folder "${source}" DIRECTORY)
    set(data "")
    if(IS_DIRECTORY "${folder}/${name}_data")
      set(data DATA "${folder}/${name}_data")
    endif()
    hurlbane_web_app(web_${name} TITLE "${name}" ${data})
  endforeach()
  # The one test page whose address sets its environment.
  set_target_properties(web_environment_echo PROPERTIES HURLBANE_WEB_ADDRESS_ENVIRONMENT ON)
  # The drawing stress program, for comparing the browser with the desktop
  # (tests/web/measure_pages.py).
  if(HURLBANE_WEB_STRESS)
    add_executable(stress "${PROJECT_SOURCE_DIR}/bench/programs/stress.cpp"
      "${PROJECT_SOURCE_DIR}/host/main.cpp")
    target_link_libraries(stress PRIVATE hurlbane_engine)
    hurlbane_web_app(stress TITLE "STRESS" ADDRESS_ENVIRONMENT)
  endif()
endfunction()
# A project that takes the engine in builds its own pages only.
if(PROJECT_IS_TOP_LEVEL)
  cmake_language(DEFER CALL hurlbane_web_default_apps)
endif()
