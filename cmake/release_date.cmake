# The release's date is its Debian changelog entry's: the metadata, the
# release's text art and the web page show it as 2026-12-22 and 22 December 2026.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog.in trailer REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- [^>]*>  " "" changelog_date "${trailer}")
execute_process(COMMAND env LC_ALL=C date -u -d "${changelog_date}" "+%F;%-d %B %Y"
  OUTPUT_VARIABLE release_date OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE date_failed ERROR_QUIET)
if(date_failed OR NOT trailer)
  message(FATAL_ERROR "packaging/changelog.in: the newest entry's last line has no date such as "
                      "\"Tue, 22 Dec 2026 12:00:00 +0000\"")
endif()
list(GET release_date 0 release_date_iso)
list(GET release_date 1 release_date_words)
