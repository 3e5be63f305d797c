# What `cmake --install` and CPack put where: the engine (libraries, headers, default font, CMake
# package, pkg-config file) and the game (executable, data/, desktop entry, icon).
#
#   lib/libhurlbane.a, lib/libhurlbane_main.a   Hurlbane::engine, Hurlbane::main
#   lib/libhurlbane_check.a                     the checked engine: Debug builds of applications
#   include/hurlbane/hurlbane.h                 the umbrella header, <hurlbane/hurlbane.h>
#   include/hurlbane/{framework,runtime,host}/  the public headers (HURLBANE_PUBLIC_HEADERS),
#                                               each also included alone as "framework/app.h"
#   lib/cmake/Hurlbane/                         find_package(Hurlbane), hurlbane_add_app
#   lib/pkgconfig/hurlbane.pc                   pkg-config hurlbane
#   lib/pkgconfig/hurlbane-check.pc             pkg-config hurlbane-check (the checked engine)
#   share/hurlbane/vexo_font.png                the default font hurlbane_add_app adds to data/
#   bin/hurlbane, share/hurlbane/data/          the game and its data, found beside bin/ by the
#                                               program (see host/data_folder.h)
#   share/applications/, share/icons/           the game's desktop entry and icon
include(CMakePackageConfigHelpers)

set(HURLBANE_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/hurlbane)

# --- The engine.
install(TARGETS hurlbane_engine hurlbane_main EXPORT HurlbaneTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)

# The checked engine: the same sources with the collector check on, so that an application's Debug
# build catches a field its mark_children forgets without rebuilding the engine. The package's
# configuration file makes it Hurlbane::engine's Debug location. A tree built with the check on
# already has it as its engine.
set(HURLBANE_CHECKED_LIBRARY_NAME hurlbane_check)
if(HURLBANE_GC_CHECK)
  set(HURLBANE_CHECKED_LIBRARY_NAME hurlbane)
else()
  set(checked_sources ${PROJECT_SOURCE_DIR}/runtime/collector_check.cpp
    ${PROJECT_SOURCE_DIR}/framework/null_argument_check.cpp)
  foreach(layer runtime host framework)
    get_target_property(layer_sources hurlbane_${layer}_objects SOURCES)
    list(APPEND checked_sources ${layer_sources})
  endforeach()
  list(REMOVE_DUPLICATES checked_sources)
  add_library(hurlbane_engine_checked STATIC ${checked_sources})
  hurlbane_carry_usage(hurlbane_engine_checked)
  target_compile_definitions(hurlbane_engine_checked PUBLIC HURLBANE_GC_CHECK=1)
  foreach(layer runtime host framework)
    target_compile_definitions(hurlbane_engine_checked PRIVATE
      $<TARGET_PROPERTY:hurlbane_${layer}_objects,COMPILE_DEFINITIONS>)
  endforeach()
  target_link_libraries(hurlbane_engine_checked PUBLIC ${HURLBANE_PLATFORM_LIBS})
  target_include_directories(hurlbane_engine_checked SYSTEM PRIVATE ${STB_INCLUDE_DIR})
  set_target_properties(hurlbane_engine_checked PROPERTIES
    OUTPUT_NAME ${HURLBANE_CHECKED_LIBRARY_NAME})
  install(TARGETS hurlbane_engine_checked
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
endif()
# The public headers: the API an application is written against, and nothing else of the engine.
# Each keeps its path from the tree's root under include/hurlbane/, so that the includes between
# them resolve as in this tree; the umbrella include/hurlbane/hurlbane.h includes the framework and
# runtime ones. scripts/test_package compares what is installed with this list, and builds the
# examples and the guide's code against it alone.
set(HURLBANE_PUBLIC_HEADERS
  # The framework: the application and its entry, its window, drawing, text, fonts, images, input,
  # sound, lists and files. installed_engine.h is a part of app.h (the pkg-config build's font).
  framework/app.h
  framework/app_files.h
  framework/app_quit.h
  framework/app_window.h
  framework/array_list.h
  framework/audio.h
  framework/font.h
  framework/graphics_context.h
  framework/image.h
  framework/input.h
  framework/installed_engine.h
  framework/keys.h
  framework/list.h
  framework/shapes.h
  framework/text.h
  # The runtime's values and collected-object rules: String, Array, Object and gc_ptr with
  # mark_children, the random generator, runtime errors. memory.h is a part of array.h, and
  # collector_check.h of collector.h in checked builds.
  runtime/array.h
  runtime/collector.h
  runtime/collector_check.h
  runtime/memory.h
  runtime/object.h
  runtime/random.h
  runtime/runtime_error.h
  runtime/string.h
  # The host's few headers that the API itself needs, each for one reason:
  #   app_window.h  the window an application's build states: hurlbane_add_app's generated source
  #                 calls SetAppWindow, and program entry reads appWindow
  #   key_table.h   the one key table, from which framework/keys.h names the keys
  #   sample.h      gxtkSample, which applications hold in fields as qv_audio_Sound
  host/app_window.h
  host/key_table.h
  host/sample.h)
foreach(header ${HURLBANE_PUBLIC_HEADERS})
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${header}
    DESTINATION ${HURLBANE_INSTALL_INCLUDEDIR}/${folder} COMPONENT development)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/include/hurlbane/hurlbane.h
  DESTINATION ${HURLBANE_INSTALL_INCLUDEDIR} COMPONENT development)
# The list as scripts/test_package reads it, one path under include/hurlbane/ a line.
list(JOIN HURLBANE_PUBLIC_HEADERS "\n" public_header_lines)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/hurlbane_public_headers.txt
  CONTENT "hurlbane.h\n${public_header_lines}\n" @ONLY)
install(FILES ${PROJECT_SOURCE_DIR}/data/${HURLBANE_DEFAULT_FONT_NAME}
  DESTINATION ${HURLBANE_INSTALL_DATADIR} COMPONENT development)

install(EXPORT HurlbaneTargets NAMESPACE Hurlbane:: DESTINATION ${HURLBANE_INSTALL_CMAKEDIR}
  COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/HurlbaneConfig.cmake.in
  ${PROJECT_BINARY_DIR}/HurlbaneConfig.cmake
  INSTALL_DESTINATION ${HURLBANE_INSTALL_CMAKEDIR}
  PATH_VARS HURLBANE_INSTALL_DATADIR CMAKE_INSTALL_LIBDIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/HurlbaneConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
set(HURLBANE_CMAKE_FILES
  ${PROJECT_BINARY_DIR}/HurlbaneConfig.cmake
  ${PROJECT_BINARY_DIR}/HurlbaneConfigVersion.cmake
  ${PROJECT_SOURCE_DIR}/cmake/HurlbaneApp.cmake)
install(FILES ${HURLBANE_CMAKE_FILES} DESTINATION ${HURLBANE_INSTALL_CMAKEDIR}
  COMPONENT development)

# pkg-config: the prefix is found from the .pc file's own folder, so the package can be moved.
set(HURLBANE_PC_TO_PREFIX "..")
string(REPLACE "/" ";" libdir_parts "${CMAKE_INSTALL_LIBDIR}")
foreach(part ${libdir_parts})
  string(APPEND HURLBANE_PC_TO_PREFIX "/..")
endforeach()
set(HURLBANE_PC_LIBS "")
foreach(library ${CMAKE_DL_LIBS})
  string(APPEND HURLBANE_PC_LIBS " -l${library}")
endforeach()
# What the CMake targets carry to a program's compile, written out for pkg-config: the engine built
# with g++ needs -fno-lifetime-dse in its programs too (see hurlbane_carry_usage; the file is
# written for the compiler the engine was built with), and the collector check, when on, must be on
# in the program's inline collector code as well.
# Two modules: hurlbane (the plain engine, or the checked one in a tree built with the check on)
# and hurlbane-check (always the checked engine).
set(HURLBANE_PC_BASE_CFLAGS "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  string(APPEND HURLBANE_PC_BASE_CFLAGS " -fno-lifetime-dse")
endif()
foreach(module hurlbane hurlbane-check)
  set(HURLBANE_PC_CFLAGS "${HURLBANE_PC_BASE_CFLAGS}")
  set(HURLBANE_PC_NAME ${module})
  if(module STREQUAL "hurlbane-check" OR HURLBANE_GC_CHECK)
    string(APPEND HURLBANE_PC_CFLAGS " -DHURLBANE_GC_CHECK=1")
    set(HURLBANE_PC_ENGINE ${HURLBANE_CHECKED_LIBRARY_NAME})
    set(HURLBANE_PC_DESCRIPTION "with the collector check: a freed object in use is reported")
  else()
    set(HURLBANE_PC_ENGINE hurlbane)
    set(HURLBANE_PC_DESCRIPTION "framework, host and runtime")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/hurlbane.pc.in ${PROJECT_BINARY_DIR}/${module}.pc
    @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${module}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
    COMPONENT development)
endforeach()

# --- The game: started from anywhere, it finds share/hurlbane/data through its own location.
if(TARGET hurlbane)
  hurlbane_install_app(hurlbane COMPONENT game)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/hurlbane.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/hurlbane.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps COMPONENT game)
endif()

include(${PROJECT_SOURCE_DIR}/cmake/HurlbanePackage.cmake)
