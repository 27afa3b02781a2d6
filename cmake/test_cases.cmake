# kelvane_count_cases(TEST...): the tests are GoogleTest programs, each of which writes what came
# of every case it ran to a file of its own (GTEST_OUTPUT, taken from the folder it starts in), so
# that the scripts count cases, not programs, and a filter that matched none fails
# (scripts/ctest-verdicts.sh reads the setting and the file).
function(kelvane_count_cases)
  foreach(test IN LISTS ARGN)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "GTEST_OUTPUT=xml:test-cases/${test}.xml")
  endforeach()
endfunction()
