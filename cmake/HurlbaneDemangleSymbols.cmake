# Demangles a page's symbol map (lines "index:name", written by the linker beside the .js) in
# place, so that the page shows C++ names without linking a demangler. A page built with its
# names (Debug) has no map: nothing to do.
#   cmake -DCXXFILT=/usr/bin/c++filt -DMAP=folder/app.js.symbols -P HurlbaneDemangleSymbols.cmake
if(NOT EXISTS "${MAP}")
  return()
endif()
execute_process(COMMAND "${CXXFILT}" INPUT_FILE "${MAP}" OUTPUT_FILE "${MAP}.demangled"
  RESULT_VARIABLE result)
if(result EQUAL 0)
  file(RENAME "${MAP}.demangled" "${MAP}")
else()
  file(REMOVE "${MAP}.demangled")
endif()
