# CPack: `cpack -G DEB` in the build folder makes two Debian packages from the install rules,
# hurlbane (the game, started from anywhere) and hurlbane-dev (the engine for applications).
set(CPACK_PACKAGE_NAME hurlbane)
set(CPACK_PACKAGE_VENDOR "HURLBANE developers")
set(CPACK_PACKAGE_CONTACT "HURLBANE developers <hurlbane@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Arcade game: steer a magenta square through falling blocks")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL development)
if(TARGET hurlbane)
  list(APPEND CPACK_COMPONENTS_ALL game)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME hurlbane)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "libglfw3 (>= 3.3), libgl1, libopenal1, libdw1")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME hurlbane-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
  "libglfw3-dev (>= 3.3), libgl-dev, libopenal-dev, libdw-dev, pkg-config")
set(CPACK_COMPONENT_GAME_DESCRIPTION "The HURLBANE game")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
  "The HURLBANE engine: static libraries, headers, default font, CMake and pkg-config packages")

include(CPack)
