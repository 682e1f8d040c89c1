# cmake -P script: configure SOURCE_DIR as if GoogleTest were not installed, once leaving the tests
# to the default and once asking for them.
function(configure name expected_rc)
  file(REMOVE_RECURSE ${WORK_DIR}/${name})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/${name}
                          -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if((expected_rc EQUAL 0) AND NOT (rc EQUAL 0) OR NOT (expected_rc EQUAL 0) AND (rc EQUAL 0))
    message(FATAL_ERROR "configure ${name} ended with ${rc}:\n${out}")
  endif()
  if(NOT out MATCHES "GoogleTest was not found" OR NOT out MATCHES "-DPELMXML_BUILD_TESTS=OFF")
    message(FATAL_ERROR "configure ${name} does not say what to do:\n${out}")
  endif()
  set(configure_output "${out}" PARENT_SCOPE)
endfunction()

configure(default 0)
file(READ ${WORK_DIR}/default/CMakeCache.txt cache)
if(cache MATCHES "PELMXML_BUILD_TESTS:")
  message(FATAL_ERROR "the tests' choice is cached, so installing GoogleTest would not bring them")
endif()
if(EXISTS ${WORK_DIR}/default/tests)
  message(FATAL_ERROR "the tests are configured without GoogleTest")
endif()

configure(asked 1 -DPELMXML_BUILD_TESTS=ON)
if(NOT configure_output MATCHES "PELMXML_BUILD_TESTS is ON")
  message(FATAL_ERROR "configure asked does not say why it failed:\n${configure_output}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
