# The README's Install section lists the Debian packages the engine needs: every package it names is
# one scripts/setup installs, and it names those the engine cannot build or link without (its
# compiler and build tools, GLFW, OpenAL, stb and libdw for call stacks) and the web build's two.
#   cmake -DSOURCE=<source tree> -P readme_packages.cmake
cmake_minimum_required(VERSION 3.25)
file(READ "${SOURCE}/README.md" readme)
string(FIND "${readme}" "\n## Install\n" start)
if(start EQUAL -1)
  message(FATAL_ERROR "README.md has no Install section")
endif()
string(SUBSTRING "${readme}" ${start} -1 install)
string(SUBSTRING "${install}" 1 -1 install)
string(FIND "${install}" "\n## " end)
string(SUBSTRING "${install}" 0 ${end} install)

set(listed "")
string(REGEX MATCHALL "\n    apt-get install [^\n#]*" lines "${install}")
foreach(line ${lines})
  string(REGEX REPLACE "^\n    apt-get install " "" names "${line}")
  string(STRIP "${names}" names)
  string(REGEX REPLACE " +" ";" names "${names}")
  list(APPEND listed ${names})
endforeach()

file(READ "${SOURCE}/scripts/setup" setup)
string(REGEX MATCH "packages=\\(([^)]*)\\)" ignored "${setup}")
string(REGEX REPLACE "[ \n]+" ";" installed "${CMAKE_MATCH_1}")

foreach(package ${listed})
  if(NOT package IN_LIST installed)
    message(FATAL_ERROR "README.md names ${package}, which scripts/setup does not install")
  endif()
endforeach()
foreach(package cmake g++ make pkg-config libglfw3-dev libopenal-dev libstb-dev libdw-dev
                emscripten node-acorn)
  if(NOT package IN_LIST listed)
    message(FATAL_ERROR "README.md's Install section does not name ${package}: listed ${listed}")
  endif()
endforeach()
