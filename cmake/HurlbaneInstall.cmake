# What `cmake --install` and CPack put where: the engine (libraries, headers, default font, CMake
# package, pkg-config file) and the game (executable, data/, desktop entry, icon).
#
#   lib/libhurlbane.a, lib/libhurlbane_main.a   Hurlbane::engine, Hurlbane::main
#   lib/libhurlbane_check.a                     the checked engine: Debug builds of applications
#   include/hurlbane/{runtime,host,framework}/  headers, included as "framework/app.h"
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
foreach(layer runtime host framework)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${layer}/
    DESTINATION ${HURLBANE_INSTALL_INCLUDEDIR}/${layer}
    COMPONENT development FILES_MATCHING PATTERN "*.h")
endforeach()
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
