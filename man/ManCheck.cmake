# SPDX-License-Identifier: GPL-3.0-or-later
# -DMAN=<man> -DPROGRAMS=<program>|<page>;...
# For each program: its --help, and for a program with commands each
# command's --help, names options and commands; each must be in the page.
set(failures "")
macro(fail text)
  string(APPEND failures "\n  ${text}")
endmacro()

foreach(pair ${PROGRAMS})
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 program)
  list(GET pair 1 page)
  get_filename_component(name "${page}" NAME)

  execute_process(COMMAND "${program}" --help RESULT_VARIABLE result OUTPUT_VARIABLE help
                  ERROR_VARIABLE errors)
  if(NOT result EQUAL 0 OR help STREQUAL "")
    fail("${program} --help failed (${result}): ${errors}")
    continue()
  endif()
  # The commands are the lines of a "Commands:" list: two blanks and a word.
  set(commands "")
  string(FIND "${help}" "Commands:" at)
  if(NOT at EQUAL -1)
    string(SUBSTRING "${help}" ${at} -1 list)
    string(REGEX MATCHALL "\n  [a-z]+ " lines "${list}")
    foreach(line ${lines})
      string(STRIP "${line}" command)
      list(APPEND commands ${command})
    endforeach()
    if(commands STREQUAL "")
      fail("${program} --help lists no commands")
    endif()
  endif()
  set(texts "${help}")
  foreach(command ${commands})
    execute_process(COMMAND "${program}" ${command} --help RESULT_VARIABLE result
                    OUTPUT_VARIABLE text ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
      fail("${program} ${command} --help failed (${result}): ${errors}")
    endif()
    string(APPEND texts "\n${text}")
  endforeach()
  # An option stands after a blank, a bracket, a comma or a bar. Brackets
  # are not for CMake's lists, so each of these becomes a blank first.
  string(REGEX REPLACE "[][,|()\n]" " " words "${texts}")
  string(REGEX MATCHALL " --?[A-Za-z][A-Za-z0-9-]*" found "${words}")
  set(options "")
  foreach(option ${found})
    string(STRIP "${option}" option)
    list(APPEND options "${option}")
  endforeach()
  list(REMOVE_DUPLICATES options)
  if(options STREQUAL "")
    fail("${program}: found no options in its help")
  endif()

  # The page as it reads: hyphens without their backslash, no font changes.
  file(READ "${page}" roff)
  string(REPLACE "\\-" "-" roff "${roff}")
  string(REGEX REPLACE "\\\\f[BIRP]" "" roff "${roff}")
  foreach(word ${options} ${commands})
    string(REGEX MATCH "(^|[^A-Za-z0-9-])${word}([^A-Za-z0-9-]|$)" hit "${roff}")
    if(hit STREQUAL "")
      fail("${name} does not name ${word}, which the help of ${program} names")
    endif()
  endforeach()
  foreach(section "NAME" "SYNOPSIS" "DESCRIPTION" "OPTIONS" "EXIT STATUS" "FILES" "SEE ALSO")
    string(FIND "${roff}" "\n.SH ${section}\n" at)
    if(at EQUAL -1)
      fail("${name} has no section ${section}")
    endif()
  endforeach()

  execute_process(COMMAND "${CMAKE_COMMAND}" -E env MANWIDTH=80 LC_ALL=C.UTF-8
                          "${MAN}" --warnings -l "${page}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE rendered ERROR_VARIABLE warnings)
  if(NOT result EQUAL 0 OR NOT warnings STREQUAL "" OR rendered STREQUAL "")
    fail("man -l ${name} (${result}): ${warnings}")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "manual pages:${failures}")
endif()
