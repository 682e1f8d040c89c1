# cmake -P script: install BUILD_DIR into a scratch prefix, then build and run the consumer with
# find_package and with pkg-config. Any failing step fails the test.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " shown "${ARGN}")
    message(FATAL_ERROR "failed (${rc}): ${shown}\n${out}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

function(expect_consumer_ok program)
  run(${program})
  if(NOT run_output STREQUAL "consumer ok\n")
    message(FATAL_ERROR "${program} printed: ${run_output}")
  endif()
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

set(config_args)
if(CONFIG)
  set(config_args --config ${CONFIG})
endif()
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} ${config_args})

if(NOT EXISTS ${prefix}/include/pelmxml/pelmxml.hpp)
  message(FATAL_ERROR "the headers are not installed")
endif()
if(TOOL)
  run(${prefix}/bin/pelmxml --version)
  if(NOT run_output MATCHES "^pelmxml [0-9]")
    message(FATAL_ERROR "the installed tool printed: ${run_output}")
  endif()
endif()
file(GLOB_RECURSE pc_files ${prefix}/*/pelmxml.pc)
file(GLOB_RECURSE version_files ${prefix}/*/pelmxmlConfigVersion.cmake)
if(NOT pc_files OR NOT version_files)
  message(FATAL_ERROR "pelmxml.pc or the package version file is not installed")
endif()
list(GET pc_files 0 pc_file)
get_filename_component(pc_dir ${pc_file} DIRECTORY)

# find_package
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/with-cmake
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/with-cmake)
expect_consumer_ok(${WORK_DIR}/with-cmake/consumer)

# A version the package does not satisfy must be refused.
file(WRITE ${WORK_DIR}/too-new/CMakeLists.txt
     "cmake_minimum_required(VERSION 3.25)\nproject(too_new LANGUAGES CXX)\n"
     "find_package(pelmxml 2.0 CONFIG REQUIRED)\n")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK_DIR}/too-new -B ${WORK_DIR}/too-new/build
                        -DCMAKE_PREFIX_PATH=${prefix}
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(rc EQUAL 0)
  message(FATAL_ERROR "find_package(pelmxml 2.0) was accepted by version 1")
endif()

# pkg-config
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
set(ENV{PKG_CONFIG_LIBDIR} ${pc_dir})
run(${PKG_CONFIG} --cflags --libs pelmxml)
string(STRIP "${run_output}" pc_flags)
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
separate_arguments(extra_flags UNIX_COMMAND "${CXX_FLAGS}")
run(${CXX} -std=c++20 ${extra_flags} ${CONSUMER_DIR}/main.cpp ${pc_flags}
    -o ${WORK_DIR}/consumer-pkg-config)
if(SHARED)
  list(FILTER pc_flags INCLUDE REGEX "^-L")
  list(TRANSFORM pc_flags REPLACE "^-L" "")
  set(ENV{LD_LIBRARY_PATH} "${pc_flags}")
endif()
expect_consumer_ok(${WORK_DIR}/consumer-pkg-config)
