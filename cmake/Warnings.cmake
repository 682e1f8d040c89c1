# Strict warnings for the project's own targets only; consumers get none of this.
# The code uses GCC and Clang builtins, so these are the only compilers it supports.
function(pelmxml_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
                         $<$<BOOL:${PELMXML_WERROR}>:-Werror>)
  # GCC 12 at -O3 reports -Wrestrict inside std::string concatenation (GCC bug 105329).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()
