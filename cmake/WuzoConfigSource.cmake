# wuzo_config_source(<output .cc> <namespace> <constant>=<cache variable>...)
#
# Writes a C++ source that defines each constant as a string literal holding
# the cache variable's value, in <namespace>. Stops the configuration when a
# value holds a quote, backslash or line break, which would break the literal.
function(wuzo_config_source output namespace)
  set(body "// Generated from the CMake cache; do not edit.\nnamespace ${namespace} {\n")
  foreach(pair IN LISTS ARGN)
    string(REPLACE "=" ";" parts "${pair}")
    list(GET parts 0 constant)
    list(GET parts 1 variable)
    if("${${variable}}" MATCHES "[\"\\\\\n]")
      message(FATAL_ERROR "${variable} may not hold quotes, backslashes or line breaks")
    endif()
    string(APPEND body "extern const char ${constant}[] = \"${${variable}}\";\n")
  endforeach()
  string(APPEND body "}  // namespace ${namespace}\n")
  file(CONFIGURE OUTPUT "${output}" CONTENT "${body}")
endfunction()
