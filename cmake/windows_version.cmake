# The version information (a VERSIONINFO resource) of our Windows files, as
# Windows shows it in a file's properties: product name, description,
# version (the project's) and copyright (the copyright file's line).
#
#   vorhel_version_resource(<target> DESCRIPTION <text> FILE_NAME <name>)
#
# adds it to the target's sources; an executable gets the type of an
# application, a DLL that of a library. The target is linked again whenever
# the time of the last commit, its time stamp (cmake/with-source-date.sh),
# changes, so that a build tree carried from commit to commit gives the same
# bytes as a new one.
set(VORHEL_SOURCE_DATE_FILE ${CMAKE_BINARY_DIR}/source-date)
add_custom_target(vorhel-source-date
  COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/with-source-date.sh ${PROJECT_SOURCE_DIR}
          ${CMAKE_COMMAND} -DOUT=${VORHEL_SOURCE_DATE_FILE} -P ${PROJECT_SOURCE_DIR}/cmake/source_date_stamp.cmake
  BYPRODUCTS ${VORHEL_SOURCE_DATE_FILE}
  VERBATIM)

function(vorhel_version_resource target)
  cmake_parse_arguments(ARG "" "DESCRIPTION;FILE_NAME" "" ${ARGN})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(VORHEL_FILE_TYPE VFT_APP)
  else()
    set(VORHEL_FILE_TYPE VFT_DLL)
  endif()
  set(VORHEL_FILE_DESCRIPTION "${ARG_DESCRIPTION}")
  set(VORHEL_FILE_NAME "${ARG_FILE_NAME}")
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows_version.rc.in ${script} @ONLY)
  target_sources(${target} PRIVATE ${script})
  add_dependencies(${target} vorhel-source-date)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${VORHEL_SOURCE_DATE_FILE})
endfunction()
