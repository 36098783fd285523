# What the build reads of the contract (contract/): the entry points and the
# engine library's name, read here once for every target that needs them.
#
#   VORHEL_ENTRY_NAMES            the 27 entry points, in the list's order
#   VORHEL_ENTRY_ARGUMENT_BYTES   beside each, the bytes its arguments take on
#                                 the stack (every kind is one 32-bit word)
#   VORHEL_ENGINE_NAME            "Kelvaran 2D NOC", without a suffix
#
# and vorhel_export_only(), the one way a library of ours says which names
# leave it.

set(vorhel_entry_list ${PROJECT_SOURCE_DIR}/contract/entry_points.h)
set(vorhel_engine_file ${PROJECT_SOURCE_DIR}/contract/engine_file.h)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${vorhel_entry_list} ${vorhel_engine_file})

file(READ ${vorhel_entry_list} vorhel_text)
string(REGEX MATCHALL "X\\([a-z], *[A-Za-z0-9_]+, *\\([a-z, ]*\\)\\)" vorhel_entries "${vorhel_text}")
set(VORHEL_ENTRY_NAMES "")
set(VORHEL_ENTRY_ARGUMENT_BYTES "")
foreach(entry IN LISTS vorhel_entries)
  string(REGEX REPLACE "^X\\([a-z], *([A-Za-z0-9_]+), *\\(([a-z, ]*)\\)\\)$" "\\1" name "${entry}")
  string(REGEX REPLACE "^X\\([a-z], *([A-Za-z0-9_]+), *\\(([a-z, ]*)\\)\\)$" "\\2" kinds "${entry}")
  string(REGEX MATCHALL "[a-z]" kinds "${kinds}")
  list(LENGTH kinds count)
  math(EXPR bytes "${count} * 4")
  list(APPEND VORHEL_ENTRY_NAMES ${name})
  list(APPEND VORHEL_ENTRY_ARGUMENT_BYTES ${bytes})
endforeach()
list(LENGTH VORHEL_ENTRY_NAMES vorhel_count)
if(NOT vorhel_count EQUAL 27)
  message(FATAL_ERROR "read ${vorhel_count} entry points from ${vorhel_entry_list}, not 27")
endif()

file(STRINGS ${vorhel_engine_file} vorhel_line REGEX "^#define KV2D_ENGINE_NAME \"[^\"]+\"$")
string(REGEX REPLACE "^#define KV2D_ENGINE_NAME \"([^\"]+)\"$" "\\1" VORHEL_ENGINE_NAME "${vorhel_line}")
if(VORHEL_ENGINE_NAME STREQUAL "")
  message(FATAL_ERROR "no engine name read from ${vorhel_engine_file}")
endif()

# vorhel_export_only(target NAMES name... [STDCALL])
#
# Only the names given leave the library. On Linux a version script keeps
# every other symbol (our code, the C++ library's templates) local, and
# -Bsymbolic binds the library's own calls inside it. On Windows a .def file
# names each; with STDCALL each name is one of the entry points and carries
# its stdcall decoration (name@bytes), which --kill-at strips from the
# exported name.
function(vorhel_export_only target)
  cmake_parse_arguments(arg "STDCALL" "" "NAMES" ${ARGN})
  if(WIN32)
    get_target_property(output ${target} OUTPUT_NAME)
    if(NOT output)
      set(output ${target})
    endif()
    set(lines "")
    foreach(name IN LISTS arg_NAMES)
      if(arg_STDCALL)
        list(FIND VORHEL_ENTRY_NAMES ${name} at)
        if(at LESS 0)
          message(FATAL_ERROR "${target}: ${name} is no entry point")
        endif()
        list(GET VORHEL_ENTRY_ARGUMENT_BYTES ${at} bytes)
        string(APPEND lines "  ${name}@${bytes}\n")
      else()
        string(APPEND lines "  ${name}\n")
      endif()
    endforeach()
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
    file(CONFIGURE OUTPUT ${file} CONTENT "LIBRARY \"${output}.dll\"\nEXPORTS\n${lines}")
    target_sources(${target} PRIVATE ${file})
    target_link_options(${target} PRIVATE -Wl,--kill-at -Wl,--no-undefined)
  else()
    set(lines "")
    foreach(name IN LISTS arg_NAMES)
      string(APPEND lines "    ${name};\n")
    endforeach()
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
    file(CONFIGURE OUTPUT ${file} CONTENT "{\n  global:\n${lines}  local:\n    *;\n};\n")
    target_link_options(${target} PRIVATE -Wl,-Bsymbolic -Wl,--no-undefined "-Wl,--version-script=${file}")
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${file})
endfunction()
