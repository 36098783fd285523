# Run by CPack before it packs the Windows zip (CPACK_PROJECT_CONFIG_FILE, see
# cmake/windows_package.cmake): the entries take the time of the sources
# (cmake/source_date.cmake), and in UTC, since a zip's entry times are local.
include("${CPACK_VORHEL_SOURCE_DIR}/cmake/source_date.cmake")
set(ENV{TZ} UTC)
