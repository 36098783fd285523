# Compares the library's exported symbols with the entry points (EXPECTED,
# as the build read them from the list).
set(expected ${EXPECTED})
list(SORT expected)

execute_process(COMMAND nm -D --defined-only --format=posix ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(exported "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE " .*$" "" name "${line}")
  list(APPEND exported ${name})
endforeach()
list(SORT exported)

list(LENGTH expected expected_count)
if(NOT expected_count EQUAL 27)
  message(FATAL_ERROR "read ${expected_count} entry points from the list, not 27")
endif()
if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "exported: ${exported}\nexpected: ${expected}")
endif()
