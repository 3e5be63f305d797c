# Configures project/ (copied to WORK, built in WORK/build, so that the build folder sits inside
# the source folder as it does for a project built in place) with the call in cases/CASE.cmake, and
# checks the outcome against the case's first line:
#   # configures                      the configure succeeds
#   # fails: <regular expression>     the configure fails, and its output matches the expression
file(REMOVE_RECURSE ${WORK})
file(COPY ${PROJECT}/ DESTINATION ${WORK})
file(STRINGS ${PROJECT}/cases/${CASE}.cmake expectation LIMIT_COUNT 1)
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${WORK} -B ${WORK}/build -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DHURLBANE_CASE=${CASE} -DHURLBANE_APP_MODULE=${APP_MODULE}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
# The message as one line: CMake wraps long messages.
string(REGEX REPLACE "[ \n]+" " " flat "${output}")
if(expectation STREQUAL "# configures")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CASE}: the configure failed:\n${output}")
  endif()
elseif(expectation MATCHES "^# fails: (.*)$")
  set(pattern "${CMAKE_MATCH_1}")
  if(status EQUAL 0)
    message(FATAL_ERROR "${CASE}: the configure succeeded; expected: ${pattern}\n${output}")
  elseif(NOT flat MATCHES "${pattern}")
    message(FATAL_ERROR "${CASE}: no message matching '${pattern}':\n${output}")
  endif()
else()
  message(FATAL_ERROR "${CASE}: the first line says neither '# configures' nor '# fails: ...'")
endif()
message(STATUS "${CASE}: ok")
