# The C++ runtime of the picker's own Linux binaries (the program, the
# clipboard keeper, our engine and its accessibility module) linked into
# each of them, with only the parts each uses: the code laid out function by
# function and what nothing calls left out.
#
# Why: the shared libstdc++ (with libgcc_s and its symbol tables) is, after
# SDL, the largest library a start loads and a large share of its symbol
# look-ups, for the little of it the picker calls (operator new, a few
# containers' helpers, std::thread); linked in, each binary carries only
# that (bench/README.md has the figures).
#
# Sound because nothing of the runtime's own state crosses between them:
# between the program and the engine only the C entry points of
# contract/entry_points.h; between the engine and its accessibility module
# (kv2d/linux/accessibility_server.h) a C++ interface whose containers'
# code is all in the headers both are compiled with, allocated and freed
# through the one C library's malloc (each copy's operator new and delete
# call it), with no exception, type information or stream crossing. Each
# keeps its copy to itself (only its entry points are exported). Not in the
# sanitizer build, whose runtime must replace operator new and delete.
#
# vorhel_own_cxx_runtime(TARGET) applies it to one target; the compile
# options below apply to every target of a Linux build, so that the
# libraries they link (the desktop library, the engine's core) are laid out
# function by function too.

if(WIN32 OR VORHEL_SANITIZE)
  function(vorhel_own_cxx_runtime target)
  endfunction()
  function(vorhel_hot_layout target)
  endfunction()
  return()
endif()

add_compile_options(-ffunction-sections -fdata-sections)

function(vorhel_own_cxx_runtime target)
  target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc -Wl,--gc-sections -Wl,--as-needed)
endfunction()

# The C library named after every link's own libraries: the compiler driver
# puts the maths library (for the C++ runtime) ahead of it, and a function
# both have that a library of ours calls (ldexp, in our SDL) then made the
# program, the engine and its accessibility module load the maths library,
# though none of them calls it. (Given to the linker directly: the driver
# drops a -lc of the caller's.)
string(APPEND CMAKE_CXX_STANDARD_LIBRARIES " -Wl,-lc")

# vorhel_hot_layout(TARGET): the functions that a session of the picker runs
# (cmake/hot_functions.txt, made by bench/hot_functions.py) laid out together
# at the start of the target's code, in its optimised builds. The kernel maps
# a binary's file pages in blocks around each page touched, so a few hundred
# functions spread over its code would make nearly all of it resident
# (bench/README.md has the figures). A name the list has that the target lacks
# is no error; a function it lacks is laid out with the rest.
#
# The layout is the linker's own script for the kind of binary (a shared
# object or a position-independent executable, with the optimised builds'
# link options), as it prints it, with the list's sections put first in
# .text: the code stays in the one .text section that tools such as valgrind
# take for the binary's code. When the script cannot be made (a linker that
# prints it otherwise, or refuses it laid out), the targets are linked with
# the linker's own layout, and configuring says so in one line.
set(vorhel_hot_list "${CMAKE_CURRENT_LIST_DIR}/hot_functions.txt")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${vorhel_hot_list}")
include(${CMAKE_CURRENT_LIST_DIR}/hot_layout.cmake)
vorhel_make_hot_layout("${CMAKE_C_COMPILER}" "${VORHEL_HARDENING_LINK_FLAGS}" "${vorhel_hot_list}"
  "${CMAKE_BINARY_DIR}/hot-layout" vorhel_hot_missing)
if(NOT vorhel_hot_missing STREQUAL "")
  message(STATUS "Linking without the hot functions' layout (a stale or missing layout costs memory, "
    "never correctness): ${vorhel_hot_missing}")
  function(vorhel_hot_layout target)
  endfunction()
  return()
endif()

function(vorhel_hot_layout target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(script "${CMAKE_BINARY_DIR}/hot-layout/pie.ld")
  else()
    set(script "${CMAKE_BINARY_DIR}/hot-layout/shared.ld")
  endif()
  target_link_options(${target} PRIVATE "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-Wl,-T,${script}>")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${script}")
endfunction()
