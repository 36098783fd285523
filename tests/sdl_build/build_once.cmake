# One configuration's worth of cmake/debian_build.cmake, on the fake package:
#   cmake -DROOT=... -DVERSION=... -DOPTION=... -P build_once.cmake
set(vorhel_debian_fetch "${CMAKE_CURRENT_LIST_DIR}/fake-fetch")
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/debian_build.cmake)
set(vorhel_options_fake "-DFAKE_OPTION=${OPTION}")
vorhel_debian_build(ROOT "${ROOT}" BUILD "${ROOT}/build" PREFIX "${ROOT}/prefix" JOBS 1
  PATCHES "${ROOT}/patches" SOURCES fake ${VERSION} PACKAGES fake ARGS -G Ninja)
