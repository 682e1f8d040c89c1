# Strict warnings for the project's own targets only; consumers get none of this.
function(pelmxml_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${PELMXML_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
                           $<$<BOOL:${PELMXML_WERROR}>:-Werror>)
  endif()
endfunction()
