# The Windows programs (build/windows/bin/) are built by a second
# configuration of these same sources with Debian's mingw-w64, in
# build/windows/, from static libraries built for it first
# (scripts/build-windows-libraries.sh: SDL2 and libpng from Debian's source
# packages, into build/windows/libraries/). The asset converters and the
# manual converter run on this machine, so this build hands its own over.
# The licences of everything linked into the programs gather in
# build/windows/licences/. It is a target of its own, `windows`, outside the
# default build; where it cannot be built, configuring says why in one line,
# INTRO_WINDOWS_SKIPPED holds the reason (also in the file
# INTRO_WINDOWS_SKIPPED_FILE, for the scripts), and the target fails with it.
option(INTRO_WINDOWS "Build the Windows programs into build/windows (needs mingw-w64)" ON)
set(INTRO_WINDOWS_SKIPPED_FILE ${CMAKE_BINARY_DIR}/windows-skipped.txt)
set(INTRO_WINDOWS_DIR ${CMAKE_BINARY_DIR}/windows CACHE INTERNAL "The Windows build")
set(windows_toolchain ${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake)
find_program(INTRO_MINGW_CXX x86_64-w64-mingw32-g++-posix)

set(INTRO_WINDOWS_SKIPPED "")
if(NOT INTRO_WINDOWS)
  set(INTRO_WINDOWS_SKIPPED "INTRO_WINDOWS is OFF")
elseif(NOT INTRO_MINGW_CXX)
  set(INTRO_WINDOWS_SKIPPED "mingw-w64 is not installed (no x86_64-w64-mingw32-g++-posix; scripts/install-packages.sh windows installs it)")
endif()

file(REMOVE ${INTRO_WINDOWS_SKIPPED_FILE})
if(INTRO_WINDOWS_SKIPPED)
  if(INTRO_WINDOWS)
    message(STATUS "Windows programs skipped: ${INTRO_WINDOWS_SKIPPED}")
  endif()
  file(WRITE ${INTRO_WINDOWS_SKIPPED_FILE} "${INTRO_WINDOWS_SKIPPED}\n")
  add_custom_target(windows
    COMMAND ${CMAKE_COMMAND} -E echo "The Windows programs cannot be built: ${INTRO_WINDOWS_SKIPPED}"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
  return()
endif()

set(windows_host_tools picture-converter font-converter score-compiler manual-converter)
export(TARGETS ${windows_host_tools} FILE ${CMAKE_BINARY_DIR}/windows-host-tools.cmake)
include(ExternalProject)
ExternalProject_Add(windows_libraries
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${INTRO_WINDOWS_DIR}/sources
  CONFIGURE_COMMAND ""
  BUILD_COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/build-windows-libraries.sh ${windows_toolchain}
    ${INTRO_WINDOWS_DIR}/sources ${INTRO_WINDOWS_DIR}/libraries ${INTRO_WINDOWS_DIR}/licences
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  EXCLUDE_FROM_ALL ON)
ExternalProject_Add(windows
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${INTRO_WINDOWS_DIR}
  CONFIGURE_COMMAND ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR> -G Ninja
    -DCMAKE_TOOLCHAIN_FILE=${windows_toolchain}
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_PREFIX_PATH=${INTRO_WINDOWS_DIR}/libraries
    -DINTRO_HOST_TOOLS=${CMAKE_BINARY_DIR}/windows-host-tools.cmake
    -Ddial_in_number=${dial_in_number}
    -Dcontact_address=${contact_address}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR>
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  EXCLUDE_FROM_ALL ON
  DEPENDS windows_libraries ${windows_host_tools})
