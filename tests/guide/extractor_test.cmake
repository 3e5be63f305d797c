# Checks extract_cpp_blocks.cmake on small documents: each block lands in its own file with its
# text intact (semicolons, backslashes and blank lines included), the fragment marks add the
# prelude or wrap the block in a function, the test-support mark keeps a block off the public
# list, a vanished block's file goes, and an unclosed fence or
# a document with no block stops the extraction.
#   cmake -DWORK_DIR=<empty folder> -P tests/guide/extractor_test.cmake
cmake_policy(VERSION 3.25)

set(extractor ${CMAKE_CURRENT_LIST_DIR}/extract_cpp_blocks.cmake)
set(out ${WORK_DIR}/out)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(extract document expectSuccess)
  file(WRITE ${WORK_DIR}/doc.md "${document}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DMARKDOWN=${WORK_DIR}/doc.md -DOUTPUT_DIR=${out}
                          -DPRELUDE=prelude.h -P ${extractor}
                  RESULT_VARIABLE result ERROR_VARIABLE error)
  if(expectSuccess AND NOT result EQUAL 0)
    message(FATAL_ERROR "extraction failed: ${error}")
  elseif(NOT expectSuccess AND result EQUAL 0)
    message(FATAL_ERROR "extraction of a broken document succeeded:\n${document}")
  endif()
endfunction()

function(expect_file name expected)
  file(READ ${out}/${name} actual)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${name}:\n--- expected\n${expected}--- actual\n${actual}")
  endif()
endfunction()

set(header "// Example NUMBER of doc.md, extracted for compiling; edit the document.\n")
string(REPLACE NUMBER 1 header1 "${header}")
string(REPLACE NUMBER 2 header2 "${header}")
string(REPLACE NUMBER 3 header3 "${header}")

# A whole unit, a declarations fragment and a statements fragment; other fences are ignored.
string(CONCAT document
       "Text\n```cpp\nint a = 1; const char* s = \"x\\\\n\";\n\nint b;\n```\n\n"
       "```sh\nls\n```\n"
       "<!-- fragment: declarations -->\n```cpp\nstruct T {};\n```\n"
       "<!-- fragment: statements -->\n```cpp\nint c = 2;\n```\n")
extract("${document}" TRUE)
expect_file(block_01.cpp "${header1}int a = 1; const char* s = \"x\\\\n\";\n\nint b;\n")
expect_file(block_02.cpp "${header2}#include \"prelude.h\"\n\nstruct T {};\n")
string(CONCAT wrapped "${header3}#include \"prelude.h\"\n\n"
       "[[maybe_unused]] static void guideExample3() {\nint c = 2;\n}\n")
expect_file(block_03.cpp "${wrapped}")

# Every block needs only the public headers, but one marked as needing the repository's tests.
expect_file(public_blocks.txt "block_01.cpp\nblock_02.cpp\nblock_03.cpp\n")
string(CONCAT document
       "<!-- needs: the repository's test support -->\n```cpp\nint t;\n```\n"
       "<!-- needs: the repository's test support -->\n\n```cpp\nint u;\n```\n")
extract("${document}" TRUE)
expect_file(block_01.cpp "${header1}int t;\n")
expect_file(public_blocks.txt "block_02.cpp\n")

# A mark not on the line right before the fence does not count.
extract("<!-- fragment: statements -->\n\n```cpp\nint d;\n```\n" TRUE)
expect_file(block_01.cpp "${header1}int d;\n")
if(EXISTS ${out}/block_02.cpp OR EXISTS ${out}/block_03.cpp)
  message(FATAL_ERROR "the files of blocks that are gone were kept")
endif()

# Broken documents.
extract("```cpp\nint e;\n" FALSE)
extract("no code at all\n" FALSE)
