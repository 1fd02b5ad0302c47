# SPDX-License-Identifier: GPL-3.0-or-later
# The compiler and linker flags Debian builds its packages with, as
# dpkg-buildflags gives them with all hardening on (fortified functions,
# stack protector, read-only relocations bound at start). CMake reads
# CXXFLAGS and LDFLAGS from the environment but never CPPFLAGS, so the
# flags are asked for here rather than exported by the caller. Run from the
# source folder, so that -ffile-prefix-map takes it out of the binaries.
find_program(DPKG_BUILDFLAGS_EXECUTABLE dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS_EXECUTABLE)
  message(FATAL_ERROR "CORVANE_DEBIAN_FLAGS needs dpkg-buildflags: install dpkg-dev "
                      "(or run scripts/setup-deps)")
endif()

# corvane_buildflag(var FLAG): var is dpkg-buildflags' FLAG.
function(corvane_buildflag var flag)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${DPKG_BUILDFLAGS_EXECUTABLE} --get ${flag}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    RESULT_VARIABLE result OUTPUT_VARIABLE value ERROR_VARIABLE errors
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${flag} failed (${result}): ${errors}")
  endif()
  set(${var} "${value}" PARENT_SCOPE)
endfunction()

corvane_buildflag(deb_cppflags CPPFLAGS)
corvane_buildflag(deb_cxxflags CXXFLAGS)
corvane_buildflag(deb_ldflags LDFLAGS)
string(APPEND CMAKE_CXX_FLAGS " ${deb_cppflags} ${deb_cxxflags}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${deb_ldflags}")
string(APPEND CMAKE_SHARED_LINKER_FLAGS " ${deb_ldflags}")
string(APPEND CMAKE_MODULE_LINKER_FLAGS " ${deb_ldflags}")
message(STATUS "Debian's build flags: ${deb_cppflags} ${deb_cxxflags}; linker: ${deb_ldflags}")
