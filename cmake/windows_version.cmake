# The version information (a VERSIONINFO resource) of our Windows files, as
# Windows shows it in a file's properties: product name, description,
# version (the project's) and copyright (the copyright file's line).
#
#   vorhel_version_resource(<target> DESCRIPTION <text> FILE_NAME <name>)
#
# adds it to the target's sources; an executable gets the type of an
# application, a DLL that of a library.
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
endfunction()
