# Runs a test program given after "--" and checks its exit status and its closing line
# "N passed, N failed": Wine's script host exits with 0 even when a script stops on an error.
include(${CMAKE_CURRENT_LIST_DIR}/run_command.cmake)
run_command(output)
string(REGEX REPLACE "[\r\n]+$" "" output "${output}")
if(NOT output MATCHES "(^|\n)([0-9]+) passed, ([0-9]+) failed\r?$")
  message(FATAL_ERROR "no closing line \"N passed, N failed\"")
endif()
if(NOT CMAKE_MATCH_3 EQUAL 0 OR CMAKE_MATCH_2 EQUAL 0)
  message(FATAL_ERROR "${CMAKE_MATCH_2} passed, ${CMAKE_MATCH_3} failed")
endif()
