# The web page (build/web/) is built by a second configuration of these same
# sources with Debian's emscripten, in build/web-build/. The asset converters
# must run on this machine, so this build hands its own over to that one.
find_program(INTRO_EMCMAKE emcmake)
option(INTRO_WEB "Build the web page into build/web (needs emscripten)" ON)

# Where the page will be hosted, for link previews, which want the preview
# picture's whole address; empty: the page names it relative to itself.
set(web_page_address "" CACHE STRING "The web page's address once hosted, such as https://example.org/walruses/")
if(web_page_address AND NOT web_page_address MATCHES "^https?://[^ \"<>]+/$")
  message(FATAL_ERROR "web_page_address is \"${web_page_address}\": expected an http:// or https:// address "
                      "of the page's folder, ending in /, such as \"https://example.org/walruses/\" (-Uweb_page_address "
                      "goes back to none)")
endif()

if(INTRO_WEB AND INTRO_EMCMAKE)
  export(TARGETS picture_converter font_converter score-compiler page-maker intro-record FILE ${CMAKE_BINARY_DIR}/host-tools.cmake)
  set(INTRO_WEB_OUTPUT ${CMAKE_BINARY_DIR}/web CACHE INTERNAL "The built web page")
  # Debian's emcc finds its JavaScript helpers (acorn) there.
  set(web_env ${CMAKE_COMMAND} -E env "NODE_PATH=/usr/share/nodejs:$ENV{NODE_PATH}")
  include(ExternalProject)
  ExternalProject_Add(web
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/web-build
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
    DEPENDS picture_converter font_converter score-compiler page-maker intro-record icon)
elseif(INTRO_WEB)
  message(STATUS "No emcmake found: the web page is not built (scripts/install-packages.sh installs emscripten)")
endif()
