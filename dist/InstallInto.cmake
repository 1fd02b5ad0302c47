# SPDX-License-Identifier: GPL-3.0-or-later
# corvane_install_into(BUILD_DIR PREFIX): the desktop files of the build tree
# installed into PREFIX, emptied first; a failed install ends the script.
function(corvane_install_into build_dir prefix)
  file(REMOVE_RECURSE "${prefix}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" --install "${build_dir}" --prefix "${prefix}" --component desktop
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "install failed (${result}):\n${output}")
  endif()
endfunction()
