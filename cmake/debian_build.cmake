# Building libraries from Debian's source packages at configuration time,
# once, into a prefix of their own (see cmake/own_sdl.cmake for what is built
# and why). Needs nothing of a project: the tests run it as a script.
#
# vorhel_debian_source(ROOT PACKAGE VERSION PATCHES OUT)
#   Unpacks PACKAGE at exactly VERSION under ROOT/sources/PACKAGE, with
#   Debian's patches and then our own (PATCHES/PACKAGE/*.patch) applied, and
#   sets OUT to the source tree. An unpack is trusted only when it finished:
#   the last step writes ROOT/sources/PACKAGE/unpacked, naming the version
#   and our patches; anything else (an interrupted fetch or unpack, another
#   version, changed patches) is removed and fetched again.
#
# vorhel_debian_build(ROOT BUILD PREFIX JOBS SOURCES PATCHES PACKAGES ARGS
#                     [DEPENDS])
#   Builds PACKAGES in order (each a CMake project, configured with ARGS, the
#   options in the variable vorhel_options_<package> and the prefix on its
#   search path) and installs them into PREFIX. SOURCES is the list of
#   package-version pairs; DEPENDS names anything else the build depends on
#   (a toolchain's digest). PREFIX/built-with records the versions, our
#   patches, every option and DEPENDS; the packages are built again whenever
#   any of them changes, and only then.
#
# The command that fetches a source package into a directory is
# vorhel_debian_fetch (cmake/fetch-debian-sources APT_DIRECTORY DIRECTORY
# PACKAGE=VERSION).

if(NOT DEFINED vorhel_debian_fetch)
  set(vorhel_debian_fetch "${CMAKE_CURRENT_LIST_DIR}/fetch-debian-sources")
endif()

# Runs one step; stops with the end of its log if it fails.
function(vorhel_debian_step logs name)
  set(log "${logs}/${name}.log")
  execute_process(COMMAND ${ARGN} OUTPUT_FILE "${log}" ERROR_FILE "${log}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    file(READ "${log}" text)
    string(LENGTH "${text}" length)
    if(length GREATER 4000)
      math(EXPR from "${length} - 4000")
      string(SUBSTRING "${text}" ${from} 4000 text)
    endif()
    message(FATAL_ERROR "Building from Debian's sources: step '${name}' failed (${result}); its log is ${log}:\n${text}")
  endif()
endfunction()

# The version of package PACKAGE in SOURCES (package-version pairs).
function(vorhel_debian_version sources package out)
  list(FIND sources "${package}" at)
  if(at LESS 0)
    message(FATAL_ERROR "No recorded source version of ${package}")
  endif()
  math(EXPR at "${at} + 1")
  list(GET sources ${at} version)
  set(${out} "${version}" PARENT_SCOPE)
endfunction()

# Our patches of PACKAGE, in the order they are applied, and one line naming
# them by their content.
function(vorhel_debian_patches patches package files_out digest_out)
  file(GLOB files "${patches}/${package}/*.patch")
  list(SORT files)
  set(digest "")
  foreach(file IN LISTS files)
    file(SHA256 "${file}" sum)
    get_filename_component(name "${file}" NAME)
    string(APPEND digest " ${name}:${sum}")
  endforeach()
  set(${files_out} "${files}" PARENT_SCOPE)
  set(${digest_out} "${digest}" PARENT_SCOPE)
endfunction()

function(vorhel_debian_source root package version patches out)
  set(directory "${root}/sources/${package}")
  set(marker "${directory}/unpacked")
  vorhel_debian_patches("${patches}" "${package}" patch_files patch_digest)
  set(wanted "${package} ${version}${patch_digest}")
  if(EXISTS "${marker}")
    file(STRINGS "${marker}" done)
    list(LENGTH done lines)
    if(lines EQUAL 2)
      list(GET done 0 what)
      list(GET done 1 tree)
      if(what STREQUAL wanted AND IS_DIRECTORY "${directory}/${tree}")
        set(${out} "${directory}/${tree}" PARENT_SCOPE)
        return()
      endif()
    endif()
  endif()

  message(STATUS "Fetching Debian's source package ${package} ${version}")
  file(REMOVE_RECURSE "${directory}")
  file(MAKE_DIRECTORY "${directory}")
  vorhel_debian_step("${root}/logs" "fetch-${package}" ${vorhel_debian_fetch} "${root}/sources/apt" "${directory}"
    "${package}=${version}")

  # One source tree, as dpkg-source left it.
  file(GLOB entries LIST_DIRECTORIES true "${directory}/*")
  set(trees "")
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${entry}" AND EXISTS "${entry}/debian/changelog")
      list(APPEND trees "${entry}")
    endif()
  endforeach()
  list(LENGTH trees count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "Debian's source package ${package}: expected one unpacked tree in ${directory}, found ${count}")
  endif()
  set(tree "${trees}")

  # The version the archive gave is the recorded one.
  file(STRINGS "${tree}/debian/changelog" head LIMIT_COUNT 1)
  if(NOT head MATCHES "^([^ ]+) \\(([^)]+)\\)")
    message(FATAL_ERROR "Debian's source package ${package}: unreadable debian/changelog in ${tree}")
  endif()
  if(NOT CMAKE_MATCH_1 STREQUAL package OR NOT CMAKE_MATCH_2 STREQUAL version)
    message(FATAL_ERROR "Debian's source package ${package}: the archive gave ${CMAKE_MATCH_1} "
      "${CMAKE_MATCH_2}, not the recorded ${version}")
  endif()

  # Every one of Debian's patches applied, in order.
  set(series "${tree}/debian/patches/series")
  if(EXISTS "${series}")
    file(STRINGS "${series}" listed REGEX "^[^#]")
    list(TRANSFORM listed STRIP)
    list(TRANSFORM listed REPLACE " .*" "")
    list(REMOVE_ITEM listed "")
    set(applied "")
    if(EXISTS "${tree}/.pc/applied-patches")
      file(STRINGS "${tree}/.pc/applied-patches" applied)
    endif()
    if(NOT listed STREQUAL applied)
      message(FATAL_ERROR "Debian's source package ${package}: its patches are not all applied in ${tree} "
        "(listed: ${listed}; applied: ${applied})")
    endif()
  endif()

  foreach(file IN LISTS patch_files)
    get_filename_component(name "${file}" NAME)
    vorhel_debian_step("${root}/logs" "patch-${package}-${name}" patch -p1 --batch --forward -d "${tree}" -i "${file}")
  endforeach()

  get_filename_component(tree_name "${tree}" NAME)
  file(WRITE "${marker}" "${wanted}\n${tree_name}\n")
  set(${out} "${tree}" PARENT_SCOPE)
endfunction()

function(vorhel_debian_build)
  cmake_parse_arguments(ARG "" "ROOT;BUILD;PREFIX;JOBS;PATCHES" "SOURCES;PACKAGES;ARGS;DEPENDS" ${ARGN})
  set(logs "${ARG_ROOT}/logs")
  file(MAKE_DIRECTORY "${logs}")

  # What the prefix must have been built with.
  set(wanted "")
  set(trees "")
  foreach(package IN LISTS ARG_PACKAGES)
    vorhel_debian_version("${ARG_SOURCES}" "${package}" version)
    vorhel_debian_source("${ARG_ROOT}" "${package}" "${version}" "${ARG_PATCHES}" tree)
    list(APPEND trees "${tree}")
    vorhel_debian_patches("${ARG_PATCHES}" "${package}" unused patch_digest)
    string(SHA256 options "${vorhel_options_${package}}")
    string(APPEND wanted "${package} ${version}${patch_digest} options:${options}\n")
  endforeach()
  string(SHA256 arguments "${ARG_ARGS}")
  string(APPEND wanted "arguments:${arguments}\n")
  foreach(also IN LISTS ARG_DEPENDS)
    string(APPEND wanted "${also}\n")
  endforeach()

  set(stamp "${ARG_PREFIX}/built-with")
  if(EXISTS "${stamp}")
    file(READ "${stamp}" built)
    if(built STREQUAL wanted)
      return()
    endif()
  endif()

  file(REMOVE_RECURSE "${ARG_PREFIX}" "${ARG_BUILD}")
  foreach(package tree IN ZIP_LISTS ARG_PACKAGES trees)
    message(STATUS "Building ${tree} (once)")
    set(build "${ARG_BUILD}/${package}")
    vorhel_debian_step("${logs}" "${package}-configure" ${CMAKE_COMMAND} -S "${tree}" -B "${build}"
      "-DCMAKE_INSTALL_PREFIX=${ARG_PREFIX}" -DCMAKE_INSTALL_LIBDIR=lib "-DCMAKE_PREFIX_PATH=${ARG_PREFIX}"
      ${ARG_ARGS} ${vorhel_options_${package}})
    vorhel_debian_step("${logs}" "${package}-build" ${CMAKE_COMMAND} --build "${build}" -j ${ARG_JOBS})
    vorhel_debian_step("${logs}" "${package}-install" ${CMAKE_COMMAND} --install "${build}")
  endforeach()
  file(WRITE "${stamp}" "${wanted}")
endfunction()
