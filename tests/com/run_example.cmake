# Runs the example client given after "--" and checks its exit status, its output against
# EXPECTED_OUTPUT (where given: wscript shows it in message boxes) and the query file it wrote,
# QUERY, against EXPECTED_QUERY, with the time stamps left out: Wine's script host exits with 0
# even when a script stops on an error.
include(${CMAKE_CURRENT_LIST_DIR}/run_command.cmake)
file(REMOVE ${QUERY})
run_command(output)

function(read_text out path)
  file(READ ${path} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REGEX REPLACE "TimeStamp=\"[^\"]*\"" "TimeStamp=\"\"" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

if(DEFINED EXPECTED_OUTPUT)
  string(REPLACE "\r\n" "\n" output "${output}")
  read_text(expected ${EXPECTED_OUTPUT})
  if(NOT output STREQUAL expected)
    message(FATAL_ERROR "the output is not that of ${EXPECTED_OUTPUT}")
  endif()
endif()
if(NOT EXISTS ${QUERY})
  message(FATAL_ERROR "no query written")
endif()
read_text(query ${QUERY})
read_text(expected ${EXPECTED_QUERY})
if(NOT query STREQUAL expected)
  message(FATAL_ERROR "the query is not that of ${EXPECTED_QUERY}:\n${query}")
endif()
