# One configuration's worth of cmake/hot_layout.cmake:
#   cmake -DCOMPILER=... -DLIST=... -DDIRECTORY=... -P make_layout.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/hot_layout.cmake)
vorhel_make_hot_layout("${COMPILER}" "-Wl,-z,now" "${LIST}" "${DIRECTORY}" why)
message("without the layout because: ${why}")
