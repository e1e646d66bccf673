# manual_page(SOURCE [TARGET target HELP_HEADER name SYMBOL symbol]): makes the
# man page, installed compressed, and for a tool the header with its --help
# text, generated beside the calling folder's place in build/generated, which
# `target` (the library with the tool's option parser, in that folder) then
# includes from the project root, as "tools/<tool>/<name>".
function(manual_page source)
  cmake_parse_arguments(PARSE_ARGV 1 manual "" "HELP_HEADER;SYMBOL;TARGET" "")
  get_filename_component(page_name ${source} NAME_WLE)  # intro-record.1.txt -> intro-record.1
  string(REGEX MATCH "[0-9]$" man_section ${page_name})
  set(page ${CMAKE_BINARY_DIR}/man/${page_name})
  set(outputs ${page} ${page}.gz)
  set(help_arguments)
  if(manual_HELP_HEADER)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(help_dir ${PROJECT_BINARY_DIR}/generated/${folder})
    set(help ${help_dir}/${manual_HELP_HEADER})
    list(APPEND outputs ${help})
    set(help_arguments ${help} ${manual_SYMBOL})
    file(MAKE_DIRECTORY ${help_dir})
    target_include_directories(${manual_TARGET} PRIVATE ${PROJECT_BINARY_DIR}/generated)
  endif()
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man)
  # A source names the headless machine's sample rate as @headless_sound_rate@,
  # filled in from its one owner; the copy keeps the source's name and lines.
  set(machine_header ${PROJECT_SOURCE_DIR}/platform/headless/headless.h)
  file(STRINGS ${machine_header} rate_line REGEX "headless_sound_rate = [0-9]+;")
  string(REGEX MATCH "[0-9]+" headless_sound_rate "${rate_line}")
  if(NOT headless_sound_rate)
    message(FATAL_ERROR "${machine_header} states no headless_sound_rate")
  endif()
  # The same for the output's ramp at the music's stop, @chip_output_ramp_milliseconds@.
  set(output_header ${PROJECT_SOURCE_DIR}/platform/chip_output.h)
  file(STRINGS ${output_header} ramp_line REGEX "chip_output_ramp_milliseconds = [0-9]+;")
  string(REGEX MATCH "[0-9]+" chip_output_ramp_milliseconds "${ramp_line}")
  if(NOT chip_output_ramp_milliseconds)
    message(FATAL_ERROR "${output_header} states no chip_output_ramp_milliseconds")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${machine_header} ${output_header})
  get_filename_component(source_name ${source} NAME)
  set(filled ${CMAKE_CURRENT_BINARY_DIR}/${source_name})
  configure_file(${source} ${filled} @ONLY)
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND manual-converter ${filled} "${PROJECT_NAME} ${PROJECT_VERSION}" ${page} ${help_arguments}
    # Compressed as Debian ships manuals, without a time stamp so builds compare equal.
    COMMAND gzip -9nf -k ${page}
    DEPENDS manual-converter ${filled}
    COMMENT "Making the manual page ${page_name}"
    VERBATIM)
  add_custom_target(manual_${page_name} ALL DEPENDS ${outputs})
  if(manual_HELP_HEADER)
    target_sources(${manual_TARGET} PRIVATE ${help})
  endif()
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${man_section})
endfunction()
