# The web page (build/web/) is built by a second configuration of these same
# sources with Debian's emscripten, in build/web-build/. The asset converters
# must run on this machine, so this build hands its own over to that one.
# The page is a target of its own, `web`, outside the default build, so a
# machine without a working emscripten still builds everything else. Where
# the page cannot be built, configuring says why in one line, INTRO_WEB_SKIPPED
# holds the reason (also in the file INTRO_WEB_SKIPPED_FILE, for the scripts
# that build the page), and the target `web` fails with it.
# Looked for where the user's shell looks, on PATH, as emcmake itself runs emcc.
find_program(INTRO_EMCMAKE emcmake NO_CMAKE_SYSTEM_PATH)
find_program(INTRO_EMCC emcc NO_CMAKE_SYSTEM_PATH)
option(INTRO_WEB "Build the web page into build/web (needs emscripten)" ON)
set(INTRO_WEB_SKIPPED_FILE ${CMAKE_BINARY_DIR}/web-skipped.txt)
set(INTRO_WEB_BUILD_DIR ${CMAKE_BINARY_DIR}/web-build)
# Debian's emcc finds its JavaScript helpers (acorn) there.
set(web_env ${CMAKE_COMMAND} -E env "NODE_PATH=/usr/share/nodejs:$ENV{NODE_PATH}")

# Where the page will be hosted, for link previews, which want the preview
# picture's whole address; empty: the page names it relative to itself.
set(web_page_address "" CACHE STRING "The web page's address once hosted, such as https://example.org/walruses/")
if(web_page_address AND NOT web_page_address MATCHES "^https?://[^ \"<>]+/$")
  message(FATAL_ERROR "web_page_address is \"${web_page_address}\": expected an http:// or https:// address "
                      "of the page's folder, ending in /, such as \"https://example.org/walruses/\" (-Uweb_page_address "
                      "goes back to none)")
endif()

set(INTRO_WEB_SKIPPED "")
if(NOT INTRO_WEB)
  set(INTRO_WEB_SKIPPED "INTRO_WEB is OFF")
elseif(NOT INTRO_EMCMAKE OR NOT INTRO_EMCC OR NOT EXISTS "${INTRO_EMCC}")
  set(INTRO_WEB_SKIPPED "emscripten is not installed (no emcc or emcmake on PATH; scripts/install-packages.sh web installs it)")
else()
  # A half-installed emscripten (its compiler or node gone) fails its own check.
  execute_process(COMMAND ${web_env} ${INTRO_EMCC} --check
    RESULT_VARIABLE emcc_status OUTPUT_VARIABLE emcc_output ERROR_VARIABLE emcc_output)
  if(NOT emcc_status EQUAL 0)
    string(REGEX MATCH "emcc: error: [^\n]*" emcc_error "${emcc_output}")
    if(NOT emcc_error)
      # Its own words otherwise: the last line it wrote.
      string(STRIP "${emcc_output}" emcc_output)
      string(REGEX MATCH "[^\n]*$" emcc_last "${emcc_output}")
      set(emcc_error "emcc --check ended with ${emcc_status}")
      if(emcc_last)
        string(APPEND emcc_error ": ${emcc_last}")
      endif()
    endif()
    set(INTRO_WEB_SKIPPED "emscripten does not work: ${emcc_error}")
  endif()
endif()

file(REMOVE ${INTRO_WEB_SKIPPED_FILE})
if(INTRO_WEB_SKIPPED)
  if(INTRO_WEB)
    message(STATUS "Web page skipped: ${INTRO_WEB_SKIPPED}")
  endif()
  file(WRITE ${INTRO_WEB_SKIPPED_FILE} "${INTRO_WEB_SKIPPED}\n")
  add_custom_target(web
    COMMAND ${CMAKE_COMMAND} -E echo "The web page cannot be built: ${INTRO_WEB_SKIPPED}"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
  return()
endif()

export(TARGETS picture-converter font-converter score-compiler page-maker intro-record FILE ${CMAKE_BINARY_DIR}/host-tools.cmake)
set(INTRO_WEB_OUTPUT ${CMAKE_BINARY_DIR}/web CACHE INTERNAL "The built web page")
include(ExternalProject)
ExternalProject_Add(web
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${INTRO_WEB_BUILD_DIR}
  CONFIGURE_COMMAND ${web_env} ${INTRO_EMCMAKE} ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR> -G Ninja
    -DCMAKE_BUILD_TYPE=Release
    -DINTRO_HOST_TOOLS=${CMAKE_BINARY_DIR}/host-tools.cmake
    -DINTRO_WEB_OUTPUT=${INTRO_WEB_OUTPUT}
    -Ddial_in_number=${dial_in_number}
    -Dcontact_address=${contact_address}
    -DINTRO_ICON_DIR=${CMAKE_BINARY_DIR}/packaging/icons
    -DINTRO_WEB_ADDRESS=${web_page_address}
  BUILD_COMMAND ${web_env} ${CMAKE_COMMAND} --build <BINARY_DIR>
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  EXCLUDE_FROM_ALL ON
  DEPENDS picture-converter font-converter score-compiler page-maker intro-record icon)
