# The names of a release's files, for the Debian package, the web page that
# offers them, the release's text art and scripts/release.sh that gathers
# them: each name is made here from the project's name and version.
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE release_deb_arch
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE deb_arch_failed)
if(deb_arch_failed OR NOT release_deb_arch)
  set(release_deb_arch amd64)
endif()
set(release_package_file ${PROJECT_NAME}_${PROJECT_VERSION}_${release_deb_arch}.deb)
set(release_zip_file ${PROJECT_NAME}-${PROJECT_VERSION}-win64.zip)
set(release_video_file ${PROJECT_NAME}.mp4)
