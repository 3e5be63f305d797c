# What `cmake --install` and CPack put where: the engine (libraries, headers, default font, CMake
# package, pkg-config file) and the game (executable, data/, desktop entry, icon).
#
#   lib/libhurlbane.a, lib/libhurlbane_main.a   Hurlbane::engine, Hurlbane::main
#   include/hurlbane/{runtime,host,framework}/  headers, included as "framework/app.h"
#   lib/cmake/Hurlbane/                         find_package(Hurlbane), hurlbane_add_app
#   lib/pkgconfig/hurlbane.pc                   pkg-config hurlbane
#   share/hurlbane/vexo_font.png                the default font hurlbane_add_app adds to data/
#   bin/hurlbane, share/hurlbane/data/          the game and its data, found beside bin/ by the
#                                               program (see host/data_folder.h)
#   share/applications/, share/icons/           the game's desktop entry and icon
include(CMakePackageConfigHelpers)

set(HURLBANE_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/hurlbane)

# --- The engine.
install(TARGETS hurlbane_engine hurlbane_main EXPORT HurlbaneTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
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
  PATH_VARS HURLBANE_INSTALL_DATADIR)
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
set(HURLBANE_PC_CFLAGS "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  string(APPEND HURLBANE_PC_CFLAGS " -fno-lifetime-dse")
endif()
if(HURLBANE_GC_CHECK)
  string(APPEND HURLBANE_PC_CFLAGS " -DHURLBANE_GC_CHECK=1")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/hurlbane.pc.in ${PROJECT_BINARY_DIR}/hurlbane.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/hurlbane.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT development)

# --- The game: started from anywhere, it finds share/hurlbane/data through its own location.
if(TARGET hurlbane)
  hurlbane_install_app(hurlbane COMPONENT game)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/hurlbane.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/hurlbane.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps COMPONENT game)
endif()

include(${PROJECT_SOURCE_DIR}/cmake/HurlbanePackage.cmake)
