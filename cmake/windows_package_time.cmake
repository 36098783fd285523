# Run by CPack before it packs the Windows zip (CPACK_PROJECT_CONFIG_FILE, see
# cmake/windows_package.cmake): the zip's entries take the time of the
# source tree's last commit (cmake/with-source-date.sh), in UTC.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(
    COMMAND sh "${CPACK_VORHEL_SOURCE_DIR}/cmake/with-source-date.sh" "${CPACK_VORHEL_SOURCE_DIR}"
            sh -c "printf %s \"\${SOURCE_DATE_EPOCH:-}\""
    OUTPUT_VARIABLE epoch)
  if(epoch)
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
  endif()
endif()
set(ENV{TZ} UTC)
