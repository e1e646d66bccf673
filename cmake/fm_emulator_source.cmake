# The FM emulator compiled from its own files, for the machines that cannot
# link the build machine's library (the web page, Windows): the files come
# from Debian's source package of the library the desktop links, fetched
# into the build tree, never into the sources. Defines opl_emulator, and
# fm_dir, where the files and the package's licence (COPYING) are.
set(fm_dir ${CMAKE_BINARY_DIR}/fm-emulator)
set(fm_sources ${fm_dir}/adplug/nukedopl.c ${fm_dir}/adplug/nemuopl.cpp)
add_custom_command(
  OUTPUT ${fm_sources} ${fm_dir}/COPYING
  COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/fetch-fm-emulator.sh ${CMAKE_BINARY_DIR}/fm-emulator-package ${fm_dir}
  DEPENDS ${PROJECT_SOURCE_DIR}/scripts/fetch-fm-emulator.sh ${PROJECT_SOURCE_DIR}/scripts/fetch-source-package.sh
  COMMENT "Fetching the FM emulator's source package with apt-get source"
  VERBATIM)
add_library(opl_emulator STATIC ${PROJECT_SOURCE_DIR}/platform/opl_emulator.cpp
  ${PROJECT_SOURCE_DIR}/platform/chip_output.cpp ${fm_sources})
target_include_directories(opl_emulator PUBLIC ${PROJECT_SOURCE_DIR})
target_include_directories(opl_emulator SYSTEM PRIVATE ${fm_dir} ${fm_dir}/adplug)
set_source_files_properties(${fm_sources} PROPERTIES COMPILE_OPTIONS "-w")
