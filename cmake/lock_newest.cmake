# Writes a lock file naming the newest version Debian's archive offers of
# each package of another (at least as new as the one it names), with the
# SHA-256 of its .dsc, fetching each new one into the per-user cache:
#   cmake -DLOCK=cmake/debian-sources.lock -DOUT=FILE -DLOGS=DIR -P cmake/lock_newest.cmake
# Asks the archive now (its lists refreshed). Prints one line per package
# that moves. Used by scripts/update-debian-sources.
include(${CMAKE_CURRENT_LIST_DIR}/debian_build.cmake)

# TEXT followed by spaces up to WIDTH characters (one at least).
function(vorhel_pad text width out)
  string(LENGTH "${text}" length)
  math(EXPR spaces "${width} - ${length}")
  if(spaces LESS 1)
    set(spaces 1)
  endif()
  string(REPEAT " " ${spaces} gap)
  set(${out} "${text}${gap}" PARENT_SCOPE)
endfunction()

vorhel_debian_default_cache(cache)
file(MAKE_DIRECTORY "${cache}" "${LOGS}")
file(LOCK "${cache}/lock" TIMEOUT 1800)
file(STRINGS "${LOCK}" lines)
set(text "")
foreach(line IN LISTS lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    string(APPEND text "${line}\n")
    continue()
  endif()
  string(REGEX MATCH "^[^ \t]+" package "${line}")
  vorhel_debian_locked("${LOCK}" "${package}" locked sha256)
  vorhel_debian_offered("${cache}" "${package}" 0 offered)
  vorhel_debian_newest("${package}" "${locked}" "${offered}" newest AS_NEW)
  if(newest STREQUAL locked)
    string(APPEND text "${line}\n")
    continue()
  endif()
  vorhel_debian_kept_or_fetched("${cache}" "${LOGS}" "${package}" "${newest}" dsc)
  file(SHA256 "${dsc}" sum)
  # In the columns of the lock's other lines.
  string(REGEX MATCH "^[^ \t]+[ \t]+" package_column "${line}")
  string(REGEX MATCH "^[^ \t]+[ \t]+[^ \t]+[ \t]+" version_column "${line}")
  string(LENGTH "${package_column}" package_width)
  string(LENGTH "${version_column}" version_width)
  math(EXPR version_width "${version_width} - ${package_width}")
  vorhel_pad("${package}" ${package_width} entry)
  vorhel_pad("${newest}" ${version_width} version)
  string(APPEND entry "${version}")
  string(APPEND text "${entry}${sum}\n")
  message(NOTICE "${package}: ${locked} -> ${newest}")
endforeach()
file(WRITE "${OUT}" "${text}")
