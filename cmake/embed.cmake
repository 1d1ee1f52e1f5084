# Writes a C++ header holding the text of a data file, so the program carries the file without
# reading it at run time.
#   cmake -DINPUT=file -DOUTPUT=header -DNAME=identifier -P embed.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
# Every byte as a \xNN escape: any byte is safe, and a line of the header stays one line.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
get_filename_component(source_name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
  "#pragma once\n"
  "// The text of ${source_name}, written at build time by cmake/embed.cmake: edit the data file.\n"
  "#include <string_view>\n"
  "inline constexpr std::string_view ${NAME}{\"${escaped}\", ${size}};\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
