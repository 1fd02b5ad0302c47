# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack on the files it is about to package: the programs lose the
# compiler's version notes (.comment, .note) as well, as dh_strip does for
# Debian's own packages; the install's plain strip keeps them.
# CPACK_CORVANE_STRIP: the strip program.
file(GLOB_RECURSE files LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file ${files})
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  execute_process(
    COMMAND "${CPACK_CORVANE_STRIP}" --remove-section=.comment --remove-section=.note "${file}"
    RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "strip failed on ${file} (${result}): ${errors}")
  endif()
endforeach()
