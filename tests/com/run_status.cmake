# Runs the command given after "--" RUNS times (once by default) and fails on the first non-zero
# exit status, which it prints with what the command wrote: a Wine command that ends at once
# often writes nothing itself.
include(${CMAKE_CURRENT_LIST_DIR}/run_command.cmake)
if(NOT DEFINED RUNS)
  set(RUNS 1)
endif()
foreach(run RANGE 1 ${RUNS})
  run_command(output)
endforeach()
