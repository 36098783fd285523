# The time of the sources, for every time stamp a package must carry (its
# archives' entries and headers): run by CPack before it makes a package
# (CPACK_PROJECT_CONFIG_FILE, see cmake/debian_package.cmake), so that the
# same commit gives the same bytes whenever it is packaged. CPack's archives
# take their entries' times from SOURCE_DATE_EPOCH and then leave gzip's
# time out.
#
# SOURCE_DATE_EPOCH as the environment gives it (a packager's own choice);
# otherwise the time of the last commit of the checkout at
# CPACK_VORHEL_SOURCE_DIR; without one (sources from an archive), the date
# of the package's changelog, CPACK_VORHEL_CHANGELOG, when it is given.

if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  set(vorhel_epoch "")
  find_program(VORHEL_GIT git)
  if(VORHEL_GIT)
    execute_process(COMMAND "${VORHEL_GIT}" -C "${CPACK_VORHEL_SOURCE_DIR}" rev-parse --show-toplevel
      OUTPUT_VARIABLE vorhel_top RESULT_VARIABLE vorhel_result ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE
      TIMEOUT 60)
    if(vorhel_result EQUAL 0)
      file(REAL_PATH "${vorhel_top}" vorhel_top)
      file(REAL_PATH "${CPACK_VORHEL_SOURCE_DIR}" vorhel_source)
    endif()
    if(vorhel_result EQUAL 0 AND vorhel_top STREQUAL vorhel_source)
      execute_process(COMMAND "${VORHEL_GIT}" -C "${CPACK_VORHEL_SOURCE_DIR}" log -1 --format=%ct
        OUTPUT_VARIABLE vorhel_epoch ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE TIMEOUT 60)
    endif()
  endif()
  if(NOT vorhel_epoch MATCHES "^[0-9]+$" AND DEFINED CPACK_VORHEL_CHANGELOG)
    # The changelog's last line: " -- name <address>  Sun, 13 Dec 2026 00:00:00 +0000".
    file(STRINGS "${CPACK_VORHEL_CHANGELOG}" vorhel_trailer REGEX "^ -- .*  [A-Z][a-z][a-z], " LIMIT_COUNT 1)
    if(vorhel_trailer MATCHES "  ([A-Z][a-z][a-z], [^ ].*)$")
      execute_process(COMMAND date -u -d "${CMAKE_MATCH_1}" +%s
        OUTPUT_VARIABLE vorhel_epoch ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE TIMEOUT 60)
    endif()
  endif()
  if(vorhel_epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${vorhel_epoch}")
  else()
    message(STATUS "No time of the sources (no commit, no changelog date): the package carries the build's time")
  endif()
endif()
