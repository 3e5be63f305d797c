# Writes every ```cpp block of a Markdown file into a source file of its own, so that a build can
# compile the examples a document shows. Run as a script or include it after setting the inputs:
#   cmake -DMARKDOWN=docs/GUIDE.md -DOUTPUT_DIR=build/guide -DPRELUDE=tests/guide/guide_prelude.h
#         -P tests/guide/extract_cpp_blocks.cmake
# OUTPUT_DIR receives block_01.cpp, block_02.cpp, ... (numbered in document order),
# blocks.cmake, which sets GUIDE_BLOCK_SOURCES to their paths, and public_blocks.txt, the names of
# the blocks that need nothing but the installed headers, one a line (scripts/test_package
# compiles those against an installed engine). A file is rewritten only when its text changes,
# and files of blocks that no longer exist are removed.
#
# A block is a whole translation unit unless the line right before its fence marks it:
#   <!-- fragment: declarations -->   the prelude header is included first
#   <!-- fragment: statements -->     the prelude is included and the block becomes a function body
# A whole unit marked
#   <!-- needs: the repository's test support -->
# includes files of this repository's tests (tests/support/), and is left out of public_blocks.txt.
# (the markers are HTML comments, invisible when the document is shown). A fence that is never
# closed, or a count of blocks that differs from the count of ```cpp fences, stops the build.

cmake_policy(VERSION 3.25)

foreach(input MARKDOWN OUTPUT_DIR PRELUDE)
  if(NOT DEFINED ${input})
    message(FATAL_ERROR "extract_cpp_blocks: ${input} is not set")
  endif()
endforeach()

set(kOpenFence "```cpp\n")
set(kCloseFence "\n```")
set(kDeclarationsMark "<!-- fragment: declarations -->\n")
set(kStatementsMark "<!-- fragment: statements -->\n")
set(kTestSupportMark "<!-- needs: the repository's test support -->\n")

file(READ "${MARKDOWN}" text)
file(MAKE_DIRECTORY "${OUTPUT_DIR}")
get_filename_component(markdownPath "${MARKDOWN}" NAME)

# Counted separately from the walk below, as a check on it: every fence must yield one block.
string(REGEX MATCHALL "(^|\n)```cpp\n" fences "${text}")
list(LENGTH fences fenceCount)

set(sources "")
set(publicNames "")
set(count 0)
set(rest "${text}")
while(TRUE)
  string(FIND "${rest}" "${kOpenFence}" open)
  if(open EQUAL -1)
    break()
  endif()
  string(SUBSTRING "${rest}" 0 ${open} before)
  string(LENGTH "${kOpenFence}" fenceLength)
  math(EXPR start "${open} + ${fenceLength}")
  string(SUBSTRING "${rest}" ${start} -1 rest)
  string(FIND "${rest}" "${kCloseFence}" close)
  if(close EQUAL -1)
    message(FATAL_ERROR "${markdownPath}: a ```cpp block is never closed")
  endif()
  string(SUBSTRING "${rest}" 0 ${close} code)
  string(SUBSTRING "${rest}" ${close} -1 rest)
  string(SUBSTRING "${rest}" 4 -1 rest)  # past the closing fence

  math(EXPR count "${count} + 1")
  if(count LESS 10)
    set(name "block_0${count}.cpp")
  else()
    set(name "block_${count}.cpp")
  endif()
  set(header
      "// Example ${count} of ${markdownPath}, extracted for compiling; edit the document.\n")
  string(FIND "${before}" "${kDeclarationsMark}" declarations REVERSE)
  string(FIND "${before}" "${kStatementsMark}" statements REVERSE)
  string(FIND "${before}" "${kTestSupportMark}" testSupport REVERSE)
  string(LENGTH "${before}" beforeLength)
  string(LENGTH "${kDeclarationsMark}" declarationsLength)
  string(LENGTH "${kStatementsMark}" statementsLength)
  math(EXPR declarationsEnd "${declarations} + ${declarationsLength}")
  math(EXPR statementsEnd "${statements} + ${statementsLength}")
  string(LENGTH "${kTestSupportMark}" testSupportLength)
  math(EXPR testSupportEnd "${testSupport} + ${testSupportLength}")
  if(testSupport EQUAL -1 OR NOT testSupportEnd EQUAL beforeLength)
    string(APPEND publicNames "${name}\n")
  endif()
  if(NOT declarations EQUAL -1 AND declarationsEnd EQUAL beforeLength)
    set(body "${header}#include \"${PRELUDE}\"\n\n${code}\n")
  elseif(NOT statements EQUAL -1 AND statementsEnd EQUAL beforeLength)
    set(function "[[maybe_unused]] static void guideExample${count}()")
    set(body "${header}#include \"${PRELUDE}\"\n\n${function} {\n${code}\n}\n")
  else()
    set(body "${header}${code}\n")
  endif()

  set(path "${OUTPUT_DIR}/${name}")
  file(WRITE "${path}.new" "${body}")
  file(COPY_FILE "${path}.new" "${path}" ONLY_IF_DIFFERENT)
  file(REMOVE "${path}.new")
  list(APPEND sources "${path}")
endwhile()

if(NOT count EQUAL fenceCount)
  message(FATAL_ERROR "${markdownPath}: ${fenceCount} ```cpp fences but ${count} blocks read")
endif()
if(count EQUAL 0)
  message(FATAL_ERROR "${markdownPath}: no ```cpp block to compile")
endif()

file(GLOB existing "${OUTPUT_DIR}/block_*.cpp")
foreach(old ${existing})
  if(NOT old IN_LIST sources)
    file(REMOVE "${old}")
  endif()
endforeach()
file(WRITE "${OUTPUT_DIR}/blocks.cmake" "set(GUIDE_BLOCK_SOURCES \"${sources}\")\n")
file(WRITE "${OUTPUT_DIR}/public_blocks.txt" "${publicNames}")
