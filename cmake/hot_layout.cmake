# The linker scripts of the hot functions' layout (see vorhel_hot_layout in
# cmake/own_runtime.cmake). Needs nothing of a project: the tests run it as a
# script.
#
# vorhel_make_hot_layout(COMPILER FLAGS LIST DIRECTORY OUT)
#   For each kind of binary (a shared object, a position-independent
#   executable), asks the compiler driver COMPILER, with the link options
#   FLAGS (a list), for the linker's own script, puts the sections of the
#   functions named in LIST (one name a line) first in its .text, and links
#   a small program with the result to see that the linker takes it. When
#   both work, writes DIRECTORY/shared.ld and DIRECTORY/pie.ld (only if
#   their text changed, so that nothing is linked again for nothing) and
#   sets OUT to "". Otherwise removes both and sets OUT to why, in a few
#   words: the layout is an optimisation, and a linker that prints its
#   script otherwise (another binutils, another linker) must not stop a
#   build.

function(vorhel_make_hot_layout compiler flags list directory out)
  file(STRINGS "${list}" hot REGEX "^[A-Za-z_][A-Za-z0-9_.]*$")
  list(TRANSFORM hot REPLACE "^(.+)$" "    *(.text.\\1)")
  list(JOIN hot "\n" hot)
  set(work "${directory}/work")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}")
  file(WRITE "${work}/probe.c" "int main(void) { return 0; }\n")
  set(why "")
  foreach(kind IN ITEMS shared pie)
    execute_process(COMMAND ${compiler} -${kind} ${flags} -Wl,--verbose -o probe-${kind} probe.c
      WORKING_DIRECTORY "${work}" OUTPUT_VARIABLE printed ERROR_QUIET RESULT_VARIABLE result TIMEOUT 120)
    if(NOT result EQUAL 0)
      set(why "the linker's script could not be read (${compiler}: ${result})")
      break()
    endif()
    string(REGEX MATCH "\n=+\n(.*)\n=+\n" script "${printed}")
    set(script "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "(\n  \\.text +:\n  {\n)" "\\1${hot}\n" laid "${script}")
    if(script STREQUAL "" OR laid STREQUAL script)
      set(why "the linker printed no script with a .text section to lay them out in")
      break()
    endif()
    file(WRITE "${work}/${kind}.ld" "${laid}\n")
    execute_process(COMMAND ${compiler} -${kind} ${flags} -Wl,-T,${kind}.ld -o laid-${kind} probe.c
      WORKING_DIRECTORY "${work}" OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE result TIMEOUT 120)
    if(NOT result EQUAL 0)
      set(why "the linker refused the laid-out script (${result})")
      break()
    endif()
  endforeach()
  foreach(kind IN ITEMS shared pie)
    if(why STREQUAL "")
      file(COPY_FILE "${work}/${kind}.ld" "${directory}/${kind}.ld" ONLY_IF_DIFFERENT)
    else()
      file(REMOVE "${directory}/${kind}.ld")
    endif()
  endforeach()
  file(REMOVE_RECURSE "${work}")
  set(${out} "${why}" PARENT_SCOPE)
endfunction()
