# Run at every Windows build through cmake/with-source-date.sh (see
# cmake/windows_version.cmake): writes SOURCE_DATE_EPOCH into the file OUT,
# and touches that file only when the time changed, so that the files which
# carry the time stamp are linked again then and only then.
file(CONFIGURE OUTPUT "${OUT}" CONTENT "$ENV{SOURCE_DATE_EPOCH}\n")
