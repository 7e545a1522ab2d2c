# Our own targets compile with -Wall -Wextra (and -Werror when QV_WERROR is on, as in CI).
function(qv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(QV_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
