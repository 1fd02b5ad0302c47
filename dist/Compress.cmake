# SPDX-License-Identifier: GPL-3.0-or-later
# corvane_compress(SOURCE OUTPUT): OUTPUT is SOURCE compressed at build time
# with gzip -9n, as Debian's tools want manual pages and changelogs: no name
# and no time stamp inside, so that every build makes the same bytes.
include_guard(GLOBAL)
find_program(GZIP_EXECUTABLE gzip REQUIRED)

function(corvane_compress source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND sh -c "\"$0\" -9nc \"$1\" > \"$2\"" ${GZIP_EXECUTABLE} ${source} ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()
