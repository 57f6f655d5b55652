# wuzo_require_plain_strings(<variables...>)
#
# Stops the configuration when a cache value that is written into generated
# C++ string literals holds a quote, backslash or line break.
function(wuzo_require_plain_strings)
  foreach(value IN LISTS ARGN)
    if("${${value}}" MATCHES "[\"\\\\\n]")
      message(FATAL_ERROR "${value} may not hold quotes, backslashes or line breaks")
    endif()
  endforeach()
endfunction()
