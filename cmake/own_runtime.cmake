# The C++ runtime of the picker's own Linux binaries (the program, the
# clipboard keeper, our engine and its accessibility module) linked into
# each of them, with only the parts each uses: the code laid out function by
# function and what nothing calls left out.
#
# Why: the shared libstdc++ (with libgcc_s and its symbol tables) was the
# largest library of the picker's start after SDL, about 1.1 MiB of its
# resident memory, and a third of its start's symbol look-ups, for the
# little of it the picker calls (operator new, a few containers' helpers,
# std::thread). Linked in, it costs the binaries some 100 KiB each.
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
  return()
endif()

add_compile_options(-ffunction-sections -fdata-sections)

function(vorhel_own_cxx_runtime target)
  target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc -Wl,--gc-sections -Wl,--as-needed)
endfunction()
