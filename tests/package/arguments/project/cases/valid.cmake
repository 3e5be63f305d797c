# configures
# A title with a list separator and quotes, and a data folder: all fine.
hurlbane_add_app(app SOURCES main.cpp TITLE "semi; \"colon\"" WIDTH 320 HEIGHT 200 DATA assets)
# The title reaches the window source byte for byte, and the executable has a folder of its own.
file(READ ${CMAKE_CURRENT_BINARY_DIR}/hurlbane_app/app/app_window_setting.cpp window_source)
string(HEX "semi; \"colon\"" hex)
string(REGEX REPLACE "(..)" "\\\\x\\1" escaped "${hex}")
string(FIND "${window_source}" "SetAppWindow(\"${escaped}\", 320, 200)" at)
if(at EQUAL -1)
  message(FATAL_ERROR "window source without the title and size:\n${window_source}")
endif()
get_target_property(folder app RUNTIME_OUTPUT_DIRECTORY)
if(NOT folder STREQUAL "${CMAKE_CURRENT_BINARY_DIR}/app")
  message(FATAL_ERROR "the executable's folder is ${folder}")
endif()
