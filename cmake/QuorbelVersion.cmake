# The release's number is written once, in debian/changelog's first entry,
# where Debian's tools require it; the build takes it from there.
# Included before project(): sets quorbel_release to MAJOR.MINOR.PATCH, and
# stops with the line it found when that entry is not a plain release
# number, which project(VERSION) and the Windows resource need.
get_filename_component(quorbel_changelog "${CMAKE_CURRENT_LIST_DIR}/../debian/changelog" ABSOLUTE)
file(STRINGS "${quorbel_changelog}" quorbel_changelog_head LIMIT_COUNT 1)
if(NOT quorbel_changelog_head MATCHES "^quorbel \\(([0-9]+\\.[0-9]+\\.[0-9]+)\\) ")
  message(FATAL_ERROR "${quorbel_changelog} starts with \"${quorbel_changelog_head}\": "
                      "its first entry must be \"quorbel (MAJOR.MINOR.PATCH) ...\"")
endif()
set(quorbel_release ${CMAKE_MATCH_1})
# A new entry in the changelog configures the build again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${quorbel_changelog}")
