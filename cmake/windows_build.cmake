# The Windows configuration (started by cmake/windows_programs.cmake): every
# library linked statically, so that each program is one .exe that runs on a
# bare Windows 10 or 11 with nothing beside it; the libraries built for it
# are found in CMAKE_PREFIX_PATH, zlib in mingw-w64's own tree.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
add_link_options(-static -s)
add_compile_definitions(_WIN32_WINNT=0x0A00 WIN32_LEAN_AND_MEAN NOMINMAX)
find_package(SDL2 REQUIRED CONFIG)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)

# Each program carries a manifest: UTF-8 as the code page of its file names,
# arguments and text, long paths, sharp pixels on scaled displays, and the
# Windows versions it is made for. `windows_manifest(target NAME DESCRIPTION
# [DETACHED])` links one in as a resource; DETACHED is for a console program
# that Explorer is to start without a console (where Windows knows how).
function(windows_manifest target manifest_name manifest_description)
  set(manifest_console_policy "")
  if(ARGC GREATER 3 AND ARGV3 STREQUAL "DETACHED")
    set(manifest_console_policy "\n      <consoleAllocationPolicy xmlns=\"http://schemas.microsoft.com/SMI/2024/WindowsSettings\">detached</consoleAllocationPolicy>")
  endif()
  set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest.in ${manifest} @ONLY)
  set(resource ${CMAKE_CURRENT_BINARY_DIR}/${target}-manifest.rc)
  file(WRITE ${resource} "1 24 \"${manifest}\"\n")
  target_sources(${target} PRIVATE ${resource})
  set_property(SOURCE ${resource} APPEND PROPERTY OBJECT_DEPENDS ${manifest})
endfunction()

# The licences of what the programs carry, beside them for the release:
# the libraries' own (scripts/build-windows-libraries.sh puts SDL2's,
# libpng's and zlib's there), the FM emulator's, and mingw-w64's runtime's.
set(INTRO_WINDOWS_LICENCES ${CMAKE_BINARY_DIR}/licences)
file(MAKE_DIRECTORY ${INTRO_WINDOWS_LICENCES})
configure_file(/usr/share/doc/mingw-w64-x86-64-dev/copyright
               ${INTRO_WINDOWS_LICENCES}/mingw-w64-runtime-copyright.txt COPYONLY)
configure_file(/usr/share/doc/gcc-mingw-w64-base/copyright
               ${INTRO_WINDOWS_LICENCES}/gcc-runtime-copyright.txt COPYONLY)

# The FM emulator's licence and a notice of what it is, once its source is fetched.
function(windows_fm_emulator_licence)
  set(out ${INTRO_WINDOWS_LICENCES})
  add_custom_command(OUTPUT ${out}/fm-emulator-COPYING.txt ${out}/fm-emulator-NOTICE.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${fm_dir}/COPYING ${out}/fm-emulator-COPYING.txt
    COMMAND ${CMAKE_COMMAND} -DOUT=${out}/fm-emulator-NOTICE.txt -DFM_DIR=${fm_dir} -DCARRIER=windows
            -P ${PROJECT_SOURCE_DIR}/cmake/fm_emulator_notice.cmake
    DEPENDS ${fm_dir}/COPYING ${fm_sources} ${PROJECT_SOURCE_DIR}/cmake/fm_emulator_notice.cmake
    VERBATIM)
  add_custom_target(windows_licences ALL DEPENDS ${out}/fm-emulator-COPYING.txt ${out}/fm-emulator-NOTICE.txt)
endfunction()
