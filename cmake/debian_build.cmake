# Building libraries from Debian's source packages at configuration time,
# once, into a prefix of their own, at the versions a lock file names (see
# cmake/own_sdl.cmake for what is built and why). Needs nothing of a
# project: the tests run it as a script.
#
# vorhel_debian_build(ROOT BUILD PREFIX JOBS LOCK CACHE PATCHES PACKAGES ARGS
#                     [DEPENDS] LEFT_OUT FALLBACK)
#   Unpacks each of PACKAGES under ROOT/sources/PACKAGE with Debian's patches
#   and then our series (PATCHES/PACKAGE/series), builds them in order (each
#   a CMake project, configured with ARGS, the options in the variable
#   vorhel_options_<package> and the prefix on its search path) and installs
#   them into PREFIX. Sets LEFT_OUT to our patches left out of the build
#   (PACKAGE/NAME each); when a safety patch does not apply, builds nothing
#   and sets FALLBACK to one line saying why (otherwise to ""). DEPENDS names
#   anything else the build depends on (a toolchain's digest).
#   PREFIX/built-with records the versions built, our patches, every option
#   and DEPENDS; the packages are built again whenever any of them changes,
#   and only then.
#
# The sources. LOCK names for each package the version to build and the
# SHA-256 of its .dsc (the one file that names every other file of the
# source package by its checksum, which dpkg-source checks as it unpacks).
# The downloaded files are kept in CACHE/PACKAGE_VERSION/, per user and
# outside any checkout, shared by all checkouts and build trees: once the
# locked versions are there, configuration never asks the archive anything.
# A .dsc whose SHA-256 is not the locked one is refused (a kept copy is
# fetched once more first, in case it was damaged).
#
# When the archive no longer offers a locked version (Debian keeps only the
# newest of a release and its updates, so its fix replaces the version we
# locked), the newest it offers is built instead, and said in one line;
# what the archive offers is then read from apt's lists kept in CACHE/apt,
# refreshed from the network at most once a day. Only versions older than
# the locked one (an older Debian release) stop configuration.
#
# Our patches are applied in the order of their series file, each exactly
# (patch --fuzz=0: context that has moved by lines is found, context that
# differs is not), each whole or not at all. Each says its kind in its
# header (Kind: safety, speed or memory). One that does not apply is left
# out if it is for speed or memory, with one line naming it; if it is for
# safety, nothing is built and FALLBACK says which patch, on which version,
# and what is lost: the caller then uses the system's libraries, which are
# Debian's own build of the same fixes. A patch found already in Debian's
# source (it applies in reverse) is not applied again.
#
# An unpack is trusted only when it finished: its last step writes
# ROOT/sources/PACKAGE/unpacked, naming the version, our patches and those
# left out or refused; anything else (an interrupted unpack, another
# version, changed patches) is removed and unpacked again from the cache.
#
# The command that asks the archive and downloads is vorhel_debian_fetch
# (cmake/fetch-debian-sources: APT_DIRECTORY --versions MAX_AGE PACKAGE
# prints the versions offered; APT_DIRECTORY DIRECTORY PACKAGE=VERSION
# downloads one, not unpacked).

cmake_policy(VERSION 3.25)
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

# The locked version of PACKAGE and the SHA-256 of its .dsc.
function(vorhel_debian_locked lock package version_out sha256_out)
  file(STRINGS "${lock}" lines REGEX "^${package}[ \t]")
  list(LENGTH lines count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "${lock} must name ${package} once (package, version, SHA-256 of its .dsc)")
  endif()
  string(REGEX MATCH "^[^ \t]+[ \t]+([^ \t]+)[ \t]+([0-9a-f]+)[ \t]*$" line "${lines}")
  string(LENGTH "${CMAKE_MATCH_2}" length)
  if(line STREQUAL "" OR NOT length EQUAL 64)
    message(FATAL_ERROR "${lock}: unreadable line for ${package}: ${lines}")
  endif()
  set(${version_out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  set(${sha256_out} "${CMAKE_MATCH_2}" PARENT_SCOPE)
endfunction()

# The per-user cache of source packages when nothing else is asked for:
# $XDG_CACHE_HOME/vorhel-colour-picker/debian-sources (~/.cache/... without it).
function(vorhel_debian_default_cache out)
  if(IS_ABSOLUTE "$ENV{XDG_CACHE_HOME}")
    set(cache "$ENV{XDG_CACHE_HOME}")
  else()
    set(cache "$ENV{HOME}/.cache")
  endif()
  set(${out} "${cache}/vorhel-colour-picker/debian-sources" PARENT_SCOPE)
endfunction()

# How old apt's kept lists may be, in minutes, before they are refreshed.
set(vorhel_debian_lists_age 1440)

# The versions of PACKAGE that the archive offers, by lists at most MAX_AGE
# minutes old.
function(vorhel_debian_offered cache package max_age out)
  execute_process(COMMAND ${vorhel_debian_fetch} "${cache}/apt" --versions ${max_age} "${package}"
    OUTPUT_VARIABLE offered RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Debian's source package ${package}: cannot read which versions the archive offers (${result})")
  endif()
  string(STRIP "${offered}" offered)
  string(REPLACE "\n" ";" offered "${offered}")
  set(${out} "${offered}" PARENT_SCOPE)
endfunction()

# The newest of OFFERED that is newer than LOCKED (or as new, with
# AS_NEW); stops when there is none.
function(vorhel_debian_newest package locked offered out)
  set(newest "")
  set(relation gt)
  if(ARGN STREQUAL "AS_NEW")
    set(relation ge)
  endif()
  foreach(version IN LISTS offered)
    if(newest STREQUAL "")
      set(than "${locked}")
    else()
      set(than "${newest}")
    endif()
    execute_process(COMMAND dpkg --compare-versions "${version}" ${relation} "${than}" RESULT_VARIABLE lower)
    set(relation gt)
    if(lower EQUAL 0)
      set(newest "${version}")
    endif()
  endforeach()
  if(offered STREQUAL "")
    message(FATAL_ERROR "Debian's archive offers no source package ${package} (is there a Debian archive in "
      "/etc/apt/sources.list or /etc/apt/sources.list.d/?)")
  elseif(newest STREQUAL "")
    list(JOIN offered " " offered)
    message(FATAL_ERROR "Debian's archive offers only ${package} ${offered}, older than the locked ${locked}; "
      "is this machine's Debian release older?")
  endif()
  set(${out} "${newest}" PARENT_SCOPE)
endfunction()

# The .dsc kept in DIRECTORY, or "".
function(vorhel_debian_kept_dsc directory out)
  set(dsc "")
  if(EXISTS "${directory}/complete")
    file(GLOB dsc "${directory}/*.dsc")
    list(LENGTH dsc count)
    if(NOT count EQUAL 1)
      set(dsc "")
    endif()
  endif()
  set(${out} "${dsc}" PARENT_SCOPE)
endfunction()

# Downloads PACKAGE VERSION into CACHE/PACKAGE_VERSION (whole or not at
# all) and sets OUT to its .dsc; "" when the archive could not give it.
function(vorhel_debian_download cache logs package version out)
  set(kept "${cache}/${package}_${version}")
  string(RANDOM LENGTH 8 partial)
  set(partial "${cache}/partial-${package}_${version}-${partial}")
  file(REMOVE_RECURSE "${kept}")
  file(MAKE_DIRECTORY "${partial}")
  message(STATUS "Fetching Debian's source package ${package} ${version} into ${cache}")
  set(log "${logs}/fetch-${package}.log")
  execute_process(COMMAND ${vorhel_debian_fetch} "${cache}/apt" "${partial}" "${package}=${version}"
    OUTPUT_FILE "${log}" ERROR_FILE "${log}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    file(REMOVE_RECURSE "${partial}")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  file(TOUCH "${partial}/complete")
  file(RENAME "${partial}" "${kept}")
  vorhel_debian_kept_dsc("${kept}" dsc)
  if(dsc STREQUAL "")
    message(FATAL_ERROR "Debian's source package ${package} ${version}: no one .dsc in ${kept}; its log is ${log}")
  endif()
  set(${out} "${dsc}" PARENT_SCOPE)
endfunction()

# The .dsc of package at version (not checked against the lock): the kept
# one, or fetched into the cache; configuration stops if it cannot be fetched.
function(vorhel_debian_kept_or_fetched cache logs package version out)
  vorhel_debian_kept_dsc("${cache}/${package}_${version}" dsc)
  if(dsc STREQUAL "")
    vorhel_debian_download("${cache}" "${logs}" "${package}" "${version}" dsc)
    if(dsc STREQUAL "")
      message(FATAL_ERROR "Debian's source package ${package} ${version}: cannot fetch it; its log is "
        "${logs}/fetch-${package}.log")
    endif()
  endif()
  set(${out} "${dsc}" PARENT_SCOPE)
endfunction()

# The .dsc of PACKAGE to build (VERSION_OUT its version): the locked one,
# kept or fetched and checked, or, when the archive no longer offers it, the
# newest offered.
function(vorhel_debian_dsc cache logs lock package dsc_out version_out)
  vorhel_debian_locked("${lock}" "${package}" locked sha256)
  set(kept "${cache}/${package}_${locked}")
  vorhel_debian_kept_dsc("${kept}" dsc)
  if(NOT dsc STREQUAL "")
    file(SHA256 "${dsc}" sum)
    if(sum STREQUAL sha256)
      set(${dsc_out} "${dsc}" PARENT_SCOPE)
      set(${version_out} "${locked}" PARENT_SCOPE)
      return()
    endif()
    message(STATUS "The kept ${dsc} is not the locked one; fetching it again")
  endif()

  # From the archive, kept lists first; fresh ones when they say the locked
  # version is there and it is not.
  vorhel_debian_offered("${cache}" "${package}" ${vorhel_debian_lists_age} offered)
  set(dsc "")
  if(locked IN_LIST offered)
    vorhel_debian_download("${cache}" "${logs}" "${package}" "${locked}" dsc)
    if(dsc STREQUAL "")
      vorhel_debian_offered("${cache}" "${package}" 0 offered)
      if(locked IN_LIST offered)
        message(FATAL_ERROR "Debian's source package ${package} ${locked}: cannot fetch it although the archive "
          "offers it; its log is ${logs}/fetch-${package}.log")
      endif()
    endif()
  endif()
  if(NOT dsc STREQUAL "")
    file(SHA256 "${dsc}" sum)
    if(NOT sum STREQUAL sha256)
      file(REMOVE_RECURSE "${kept}")
      message(FATAL_ERROR "Refused Debian's source package ${package} ${locked}: the archive's .dsc has SHA-256 "
        "${sum}, not the ${sha256} of ${lock}. Debian never changes a published version, so this is not the "
        "file the lock was made from: check the archives this machine uses (/etc/apt/sources.list*).")
    endif()
    set(${dsc_out} "${dsc}" PARENT_SCOPE)
    set(${version_out} "${locked}" PARENT_SCOPE)
    return()
  endif()

  vorhel_debian_newest("${package}" "${locked}" "${offered}" newest)
  vorhel_debian_kept_or_fetched("${cache}" "${logs}" "${package}" "${newest}" dsc)
  message(NOTICE "Our SDL: Debian's archive no longer offers the locked ${package} ${locked}; built from ${newest}, "
    "a newer Debian version than ${lock} names (to move the lock: scripts/update-debian-sources).")
  set(${dsc_out} "${dsc}" PARENT_SCOPE)
  set(${version_out} "${newest}" PARENT_SCOPE)
endfunction()

# Our patches of PACKAGE in the order of their series, their kinds, their
# first lines of description, and one line naming them by their content.
function(vorhel_debian_patches patches package files_out kinds_out digest_out)
  set(series "${patches}/${package}/series")
  set(files "")
  set(kinds "")
  set(digest "")
  if(EXISTS "${series}")
    file(STRINGS "${series}" names REGEX "^[^#]")
    list(TRANSFORM names STRIP)
    list(REMOVE_ITEM names "")
    foreach(name IN LISTS names)
      set(file "${patches}/${package}/${name}")
      if(NOT EXISTS "${file}")
        message(FATAL_ERROR "${series} names ${name}, which is not there")
      endif()
      file(STRINGS "${file}" kind REGEX "^Kind:" LIMIT_COUNT 1)
      string(REGEX REPLACE "^Kind:[ \t]*" "" kind "${kind}")
      string(STRIP "${kind}" kind)
      if(NOT kind MATCHES "^(safety|speed|memory)$")
        message(FATAL_ERROR "${file}: its header must say its kind (Kind: safety, speed or memory)")
      endif()
      file(SHA256 "${file}" sum)
      list(APPEND files "${file}")
      list(APPEND kinds "${kind}")
      string(APPEND digest " ${name}:${sum}")
    endforeach()
  endif()
  file(GLOB all "${patches}/${package}/*.patch")
  foreach(file IN LISTS all)
    if(NOT file IN_LIST files)
      message(FATAL_ERROR "${file} is not in ${series}; name it there, in the order it is applied")
    endif()
  endforeach()
  set(${files_out} "${files}" PARENT_SCOPE)
  set(${kinds_out} "${kinds}" PARENT_SCOPE)
  set(${digest_out} "${digest}" PARENT_SCOPE)
endfunction()

# The first line of a patch's description.
function(vorhel_debian_patch_summary file out)
  file(STRINGS "${file}" line REGEX "^Description:" LIMIT_COUNT 1)
  string(REGEX REPLACE "^Description:[ \t]*" "" line "${line}")
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

# Unpacks PACKAGE and applies our series; sets OUT to the source tree,
# VERSION_OUT to its version, LEFT_OUT_OUT to our patches left out and
# REFUSED_OUT to the safety patch that did not apply ("" when none).
function(vorhel_debian_source root cache lock package patches out version_out left_out_out refused_out)
  set(directory "${root}/sources/${package}")
  set(marker "${directory}/unpacked")
  set(logs "${root}/logs")
  vorhel_debian_patches("${patches}" "${package}" patch_files patch_kinds patch_digest)
  vorhel_debian_dsc("${cache}" "${logs}" "${lock}" "${package}" dsc version)
  set(wanted "${package} ${version}${patch_digest}")
  if(EXISTS "${marker}")
    file(STRINGS "${marker}" done)
    list(LENGTH done lines)
    if(lines EQUAL 4)
      list(GET done 0 what)
      list(GET done 1 tree)
      list(GET done 2 left_out)
      list(GET done 3 refused)
      if(what STREQUAL wanted AND IS_DIRECTORY "${directory}/${tree}")
        string(REGEX REPLACE "^left-out:" "" left_out "${left_out}")
        string(REGEX REPLACE "^refused:" "" refused "${refused}")
        string(REPLACE " " ";" left_out "${left_out}")
        list(REMOVE_ITEM left_out "")
        set(${out} "${directory}/${tree}" PARENT_SCOPE)
        set(${version_out} "${version}" PARENT_SCOPE)
        set(${left_out_out} "${left_out}" PARENT_SCOPE)
        set(${refused_out} "${refused}" PARENT_SCOPE)
        return()
      endif()
    endif()
  endif()

  file(REMOVE_RECURSE "${directory}")
  file(MAKE_DIRECTORY "${directory}")
  vorhel_debian_step("${logs}" "unpack-${package}" ${CMAKE_COMMAND} -E chdir "${directory}"
    dpkg-source --no-copy --require-strong-checksums -x "${dsc}")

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

  # The version unpacked is the one asked for.
  file(STRINGS "${tree}/debian/changelog" head LIMIT_COUNT 1)
  if(NOT head MATCHES "^([^ ]+) \\(([^)]+)\\)")
    message(FATAL_ERROR "Debian's source package ${package}: unreadable debian/changelog in ${tree}")
  endif()
  if(NOT CMAKE_MATCH_1 STREQUAL package OR NOT CMAKE_MATCH_2 STREQUAL version)
    message(FATAL_ERROR "Debian's source package ${package}: ${dsc} holds ${CMAKE_MATCH_1} "
      "${CMAKE_MATCH_2}, not the ${version} asked for")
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

  # Ours, each tried first, so that one that does not fit leaves nothing.
  set(left_out "")
  set(refused "")
  set(exact patch -p1 --batch --forward --fuzz=0 -d "${tree}" -i)
  foreach(file kind IN ZIP_LISTS patch_files patch_kinds)
    get_filename_component(name "${file}" NAME)
    set(log "${logs}/patch-${package}-${name}.log")
    execute_process(COMMAND ${exact} "${file}" --dry-run OUTPUT_FILE "${log}" ERROR_FILE "${log}" RESULT_VARIABLE fits)
    if(fits EQUAL 0)
      vorhel_debian_step("${logs}" "patch-${package}-${name}" ${exact} "${file}")
      continue()
    endif()
    execute_process(COMMAND patch -p1 --batch --reverse --fuzz=0 --dry-run -d "${tree}" -i "${file}"
      OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE applied)
    if(applied EQUAL 0)
      message(NOTICE "Our SDL: our patch ${package}/${name} is already in Debian's ${package} ${version}; "
        "it can be dropped from cmake/patches/${package}/series.")
      continue()
    endif()
    vorhel_debian_patch_summary("${file}" summary)
    if(kind STREQUAL "safety")
      set(refused "${name}")
      break()
    endif()
    message(NOTICE "Our SDL: our ${kind} patch ${package}/${name} does not apply exactly to Debian's ${package} "
      "${version} (${log}); built without it: ${summary}")
    list(APPEND left_out "${package}/${name}")
  endforeach()

  list(JOIN left_out " " left_out_line)
  get_filename_component(tree_name "${tree}" NAME)
  file(WRITE "${marker}" "${wanted}\n${tree_name}\nleft-out:${left_out_line}\nrefused:${refused}\n")
  set(${out} "${tree}" PARENT_SCOPE)
  set(${version_out} "${version}" PARENT_SCOPE)
  set(${left_out_out} "${left_out}" PARENT_SCOPE)
  set(${refused_out} "${refused}" PARENT_SCOPE)
endfunction()

function(vorhel_debian_build)
  cmake_parse_arguments(ARG "" "ROOT;BUILD;PREFIX;JOBS;LOCK;CACHE;PATCHES;LEFT_OUT;FALLBACK"
    "PACKAGES;ARGS;DEPENDS" ${ARGN})
  set(logs "${ARG_ROOT}/logs")
  file(MAKE_DIRECTORY "${logs}" "${ARG_CACHE}")

  # The cache is shared by every checkout of the user: one fetch or unpack
  # at a time.
  file(LOCK "${ARG_CACHE}/lock" GUARD FUNCTION TIMEOUT 1800 RESULT_VARIABLE locked)
  if(NOT locked EQUAL 0)
    message(FATAL_ERROR "Debian's sources: cannot lock ${ARG_CACHE}/lock: ${locked}")
  endif()

  # What the prefix must have been built with.
  set(wanted "")
  set(trees "")
  set(all_left_out "")
  set(${ARG_FALLBACK} "" PARENT_SCOPE)
  foreach(package IN LISTS ARG_PACKAGES)
    vorhel_debian_source("${ARG_ROOT}" "${ARG_CACHE}" "${ARG_LOCK}" "${package}" "${ARG_PATCHES}"
      tree version left_out refused)
    if(NOT refused STREQUAL "")
      vorhel_debian_patch_summary("${ARG_PATCHES}/${package}/${refused}" summary)
      set(${ARG_FALLBACK} "our safety patch ${package}/${refused} does not apply exactly to Debian's ${package} ${version}, so the system's libraries are used; they lack its fix (${summary}) and all our other patches. To carry it again: move the patch onto ${version} and run scripts/update-debian-sources." PARENT_SCOPE)
      set(${ARG_LEFT_OUT} "" PARENT_SCOPE)
      return()
    endif()
    list(APPEND trees "${tree}")
    list(APPEND all_left_out ${left_out})
    vorhel_debian_patches("${ARG_PATCHES}" "${package}" unused unused_kinds patch_digest)
    string(SHA256 options "${vorhel_options_${package}}")
    list(JOIN left_out "," left_out_line)
    string(APPEND wanted "${package} ${version}${patch_digest} options:${options} left-out:${left_out_line}\n")
  endforeach()
  set(${ARG_LEFT_OUT} "${all_left_out}" PARENT_SCOPE)
  # The cache is not needed to build: other checkouts may fetch meanwhile.
  file(LOCK "${ARG_CACHE}/lock" RELEASE)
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
