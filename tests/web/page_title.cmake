# The page's static title must be the caption the program sets, so that the
# tab reads the same before the program has started.
cmake_minimum_required(VERSION 3.25)
file(STRINGS ${PAINTER_HEADER} caption_line REGEX "windowCaption = ")
string(REGEX REPLACE "^.*windowCaption = \"(.*)\"[^\"]*$" "\\1" caption "${caption_line}")
string(REPLACE "\\\"" "\"" caption "${caption}")
file(STRINGS ${PAGE} title_line REGEX "<title>")
string(REGEX REPLACE "^.*<title>(.*)</title>.*$" "\\1" title "${title_line}")
string(REPLACE "&quot;" "\"" title "${title}")
string(REPLACE "&amp;" "&" title "${title}")
if(caption STREQUAL "" OR NOT title STREQUAL caption)
  message(FATAL_ERROR "the page's title is [${title}], the program's caption [${caption}]")
endif()
message(STATUS "title and caption: ${title}")
