# One configuration's worth of cmake/debian_build.cmake, on the fake archive
# (fake-fetch, fake_archive.py):
#   cmake -DROOT=... -DCACHE=... -DLOCK=... -DPATCHES=... -DOPTION=... -P build_once.cmake
# says what was left out, and the fallback as own_sdl_sources.cmake does.
set(vorhel_debian_fetch "${CMAKE_CURRENT_LIST_DIR}/fake-fetch")
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/debian_build.cmake)
set(vorhel_options_fake "-DFAKE_OPTION=${OPTION}")
vorhel_debian_build(ROOT "${ROOT}" BUILD "${ROOT}/build" PREFIX "${ROOT}/prefix" JOBS 1 LOCK "${LOCK}"
  CACHE "${CACHE}" PATCHES "${PATCHES}" PACKAGES fake ARGS -G Ninja LEFT_OUT left_out FALLBACK fallback)
if(fallback)
  message(NOTICE "Our SDL: warning: ${fallback}")
endif()
message(STATUS "Left out: ${left_out}")
