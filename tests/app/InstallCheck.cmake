# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the desktop integration into a fresh prefix and checks what lands.
# -DBUILD_DIR=<build tree> -DPREFIX=<scratch prefix> -DDATADIR=<relative data dir>
include(${CMAKE_CURRENT_LIST_DIR}/../../dist/InstallInto.cmake)
corvane_install_into("${BUILD_DIR}" "${PREFIX}")

set(share "${PREFIX}/${DATADIR}")
set(failures "")
macro(fail text)
  string(APPEND failures "\n  ${text}")
endmacro()

set(entry "${share}/applications/org.corvane.Corvane.desktop")
if(EXISTS "${entry}")
  file(STRINGS "${entry}" lines)
  foreach(wanted "[Desktop Entry]" "Type=Application" "Exec=corvane %f" "Icon=corvane"
                 "MimeType=application/x-corvane-list;")
    list(FIND lines "${wanted}" at)
    if(at EQUAL -1)
      fail("${entry}: no line '${wanted}'")
    endif()
  endforeach()
else()
  fail("missing ${entry}")
endif()

set(mime "${share}/mime/packages/corvane.xml")
if(EXISTS "${mime}")
  file(READ "${mime}" xml)
  foreach(wanted "<mime-type type=\"application/x-corvane-list\">"
                 "<sub-class-of type=\"application/vnd.palm\"/>" "<magic priority=\"80\">"
                 "<match type=\"string\" offset=\"60\" value=\"DATALSdb\"/>"
                 "<comment>List database</comment>")
    string(FIND "${xml}" "${wanted}" at)
    if(at EQUAL -1)
      fail("${mime}: no '${wanted}'")
    endif()
  endforeach()
  string(FIND "${xml}" "type=\"application/vnd.palm\">" at)
  if(NOT at EQUAL -1)
    fail("${mime}: redefines application/vnd.palm")
  endif()

  # Where shared-mime-info is at hand, it must accept the file.
  find_program(update_mime update-mime-database)
  if(update_mime)
    execute_process(
      COMMAND "${CMAKE_COMMAND}" -E env "XDG_DATA_DIRS=${share}" "${update_mime}" "${share}/mime"
      RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0 OR NOT output STREQUAL "")
      fail("update-mime-database (${result}): ${output}")
    elseif(NOT EXISTS "${share}/mime/application/x-corvane-list.xml")
      fail("update-mime-database made no application/x-corvane-list")
    endif()
  endif()
else()
  fail("missing ${mime}")
endif()

foreach(size 16 22 24 32 48 64 128 256)
  set(icon "${share}/icons/hicolor/${size}x${size}/apps/corvane.png")
  if(NOT EXISTS "${icon}")
    fail("missing ${icon}")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "desktop integration:${failures}")
endif()
