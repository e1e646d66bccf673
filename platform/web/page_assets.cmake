# What the page is made of at build time besides the program: the page itself
# with the show's closing lines filled in, the text mode's face, the favicon
# (the icon maker's pictures) and the preview picture for link previews.

# The face of the PC's text screen: an 8x16 console font in the PC's own
# character order, from Debian's console-data.
set(INTRO_TEXT_FONT /usr/share/consolefonts/default8x16.psf.gz CACHE FILEPATH
    "The PSF console font the page's text screen is drawn in")
set(INTRO_TEXT_FONT_LICENCE /usr/share/common-licenses/GPL-2 CACHE FILEPATH "That font's licence")
foreach(file ${INTRO_TEXT_FONT} ${INTRO_TEXT_FONT_LICENCE})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is missing: the web page's text face comes from Debian's console-data "
                        "(scripts/install-packages.sh web installs it)")
  endif()
endforeach()

# The release's files, offered when they sit beside the page, the program's
# name as a download installs it, and the release's date at the page's top.
include(${PROJECT_SOURCE_DIR}/cmake/release_files.cmake)
include(${PROJECT_SOURCE_DIR}/cmake/release_date.cmake)
set(page_values
  version=${PROJECT_VERSION}
  program_name=${PROJECT_NAME}
  release_date=${release_date_words}
  release_date_iso=${release_date_iso}
  zip_file=${release_zip_file}
  package_file=${release_package_file}
  video_file=${release_video_file}
  page_address=${INTRO_WEB_ADDRESS})
# A link preview's large picture needs the picture's whole address.
if(INTRO_WEB_ADDRESS)
  list(APPEND page_values twitter_card=summary_large_image)
else()
  list(APPEND page_values twitter_card=summary)
endif()
add_custom_command(OUTPUT ${out}/index.html
  COMMAND page-maker page ${page}/index.html ${out}/index.html ${page_values}
  DEPENDS page-maker ${page}/index.html VERBATIM)
add_custom_command(OUTPUT ${out}/text-mode-font.png
  COMMAND page-maker font ${INTRO_TEXT_FONT} ${out}/text-mode-font.png
  DEPENDS page-maker ${INTRO_TEXT_FONT} VERBATIM)
get_filename_component(font_name ${INTRO_TEXT_FONT} NAME)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/text-mode-font-NOTICE.txt
  "The page's text screen is drawn in ${font_name}, an 8x16 console font from\n"
  "Debian's package \"console-data\" (its source: `apt-get source console-data`).\n"
  "text-mode-font.png is that font's 256 glyphs laid out in the VGA's 9-dot\n"
  "character cells. console-data's fonts are free software under the GNU General\n"
  "Public License, version 2; its text is in text-mode-font-COPYING.txt beside\n"
  "this file.\n")
configure_file(${CMAKE_CURRENT_BINARY_DIR}/text-mode-font-NOTICE.txt ${out}/text-mode-font-NOTICE.txt COPYONLY)
add_custom_command(OUTPUT ${out}/text-mode-font-COPYING.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${INTRO_TEXT_FONT_LICENCE} ${out}/text-mode-font-COPYING.txt
  DEPENDS ${INTRO_TEXT_FONT_LICENCE} VERBATIM)

# The favicon and the touch icon: the program's own icon at three of its sizes.
set(page_assets ${out}/index.html ${out}/text-mode-font.png ${out}/text-mode-font-COPYING.txt)
foreach(size 16 32 256)
  add_custom_command(OUTPUT ${out}/icon-${size}.png
    COMMAND ${CMAKE_COMMAND} -E copy ${INTRO_ICON_DIR}/${size}.png ${out}/icon-${size}.png
    DEPENDS ${INTRO_ICON_DIR}/${size}.png VERBATIM)
  list(APPEND page_assets ${out}/icon-${size}.png)
endforeach()

# The preview: the title picture with a message line and the balls, at 4:3.
include(${PROJECT_SOURCE_DIR}/cmake/showcase_frame.cmake)
add_custom_command(OUTPUT ${out}/preview.png
  # The show's own exit status is 1; the recorder's errors are 2.
  COMMAND sh -c "\"$0\" \"$@\" > /dev/null; [ $? -eq 1 ]"
          $<TARGET_FILE:intro-record> --keys ${showcase_key} --scale 4:3 --snapshot ${showcase_retrace} ${out}/preview.png
  DEPENDS intro-record VERBATIM)
list(APPEND page_assets ${out}/preview.png)
