# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the desktop files into a fresh prefix and runs the desktops' own
# validators on them.
# -DBUILD_DIR -DPREFIX -DDATADIR -DAPP_ID -DVERSION -DAPPSTREAMCLI -DDESKTOP_FILE_VALIDATE
set(failures "")
macro(fail text)
  string(APPEND failures "\n  ${text}")
endmacro()
foreach(tool APPSTREAMCLI DESKTOP_FILE_VALIDATE)
  if(NOT ${tool} OR ${tool} MATCHES "-NOTFOUND$")
    message(FATAL_ERROR "${tool} is missing: run scripts/setup-deps "
                        "(Debian packages appstream and desktop-file-utils)")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/InstallInto.cmake)
corvane_install_into("${BUILD_DIR}" "${PREFIX}")

set(share "${PREFIX}/${DATADIR}")
set(entry "${share}/applications/${APP_ID}.desktop")
set(metainfo "${share}/metainfo/${APP_ID}.metainfo.xml")
foreach(file "${entry}" "${metainfo}")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "missing ${file}")
  endif()
endforeach()

execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${entry}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output STREQUAL "")
  fail("desktop-file-validate (${result}): ${output}")
endif()
# The tree at once: the metadata, its launchable desktop entry and its icon.
execute_process(COMMAND "${APPSTREAMCLI}" validate-tree --no-net --explain "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  fail("appstreamcli validate-tree (${result}): ${output}")
endif()
execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net --explain "${metainfo}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  fail("appstreamcli validate (${result}): ${output}")
endif()

file(READ "${metainfo}" xml)
foreach(wanted "<id>${APP_ID}</id>" "<project_license>GPL-3.0-or-later</project_license>"
               "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>"
               "<content_rating type=\"oars-1.1\"" "<screenshot type=\"default\">")
  string(FIND "${xml}" "${wanted}" at)
  if(at EQUAL -1)
    fail("${metainfo}: no '${wanted}'")
  endif()
endforeach()
# The newest release comes first and is the version being built.
string(REGEX MATCH "<release version=\"([^\"]*)\"" release "${xml}")
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  fail("${metainfo}: the newest release is '${CMAKE_MATCH_1}', the version built ${VERSION}")
endif()
# Every type it says it opens is installed, and the entry opens the same.
file(READ "${entry}" entry_text)
string(REGEX MATCH "\nMimeType=[^\n]*" mime_line "${entry_text}")
string(REPLACE "\nMimeType=" ";" mime_line "${mime_line}")
string(REPLACE ";" "," mime_line "${mime_line}")
file(GLOB mime_files "${share}/mime/packages/*.xml")
set(mime "")
foreach(file ${mime_files})
  file(READ "${file}" text)
  string(APPEND mime "${text}")
endforeach()
string(REGEX MATCHALL "<mediatype>[^<]*</mediatype>" types "${xml}")
if(types STREQUAL "")
  fail("${metainfo}: no mediatype")
endif()
foreach(type ${types})
  string(REGEX REPLACE "</?mediatype>" "" type "${type}")
  string(FIND "${mime}" "<mime-type type=\"${type}\">" at)
  if(at EQUAL -1)
    fail("${metainfo}: ${type} is not an installed MIME type")
  endif()
  string(FIND "${mime_line}" ",${type}," at)
  if(at EQUAL -1)
    fail("${entry}: does not open ${type}")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "installed metadata:${failures}")
endif()
