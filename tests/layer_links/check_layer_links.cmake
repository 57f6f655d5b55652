# Configures the link check's project (project/) once for each case below
# and compares what cmake says with what the case expects.
#   cmake -DPROJECT=<project folder> -DWORK=<build folder> -DGENERATOR=<generator>
#         -DCXX=<C++ compiler> -P check_layer_links.cmake

# The cache entries the project reads, each a comma-separated list of links.
set(entries LOW_DEPS LOW_TEST_DEPS LOW_LATE_DEPS MID_DEPS MID_TEST_DEPS MID_EXTRA_DEPS
    SIDE_DEPS HIGH_DEPS HIGH_TEST_DEPS HELPER_DEPS)
# <what>|<entry=links ...>|<the one upward link the configuration must stop
# on, or nothing when it must go through>. Layers: low; mid and side; high.
set(cases
    "links down, sideways and to libraries outside the build|MID_DEPS=low,side MID_EXTRA_DEPS=mid SIDE_DEPS=low HIGH_DEPS=mid,mid_extra HIGH_TEST_DEPS=helper HELPER_DEPS=high LOW_DEPS=m,GTest::gtest|"
    "a library links up|LOW_DEPS=high|low of src/low (layer low) links high of src/high (layer high)"
    "a test program links up|LOW_TEST_DEPS=side|low_unittests of src/low (layer low) links side of src/side (layer mid/side)"
    "a link added after the declaration|LOW_LATE_DEPS=mid|low of src/low (layer low) links mid of src/mid (layer mid/side)"
    "a library named apart from its folder|LOW_DEPS=mid_extra|low of src/low (layer low) links mid_extra of src/mid (layer mid/side)"
    "a library declared by hand links up|MID_EXTRA_DEPS=high|mid_extra of src/mid (layer mid/side) links high of src/high (layer high)"
    "a library of headers links up|SIDE_DEPS=high|side of src/side (layer mid/side) links high of src/high (layer high)"
    "a helper in no layer carries the link|MID_TEST_DEPS=helper HELPER_DEPS=high|mid_unittests of src/mid (layer mid/side) links high of src/high (layer high, through helper)")

file(REMOVE_RECURSE "${WORK}")
set(failures "")
foreach(case IN LISTS cases)
  string(REGEX MATCH "^([^|]*)\\|([^|]*)\\|(.*)$" parts "${case}")
  set(what "${CMAKE_MATCH_1}")
  set(expected "${CMAKE_MATCH_3}")
  separate_arguments(settings UNIX_COMMAND "${CMAKE_MATCH_2}")
  set(definitions "")
  foreach(entry IN LISTS entries)
    set(value "")
    foreach(setting IN LISTS settings)
      if(setting MATCHES "^${entry}=(.*)$")
        set(value "${CMAKE_MATCH_1}")
      endif()
    endforeach()
    list(APPEND definitions "-D${entry}=${value}")
  endforeach()
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${PROJECT}" -B "${WORK}" -G "${GENERATOR}"
                          "-DCMAKE_CXX_COMPILER=${CXX}" ${definitions}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  string(REGEX MATCHALL "[^\n]* of [^\n]* links [^\n]*" named "${errors}")
  list(LENGTH named named_count)
  if(expected STREQUAL "")
    if(NOT result EQUAL 0)
      string(APPEND failures "${what}: refused\n${errors}\n")
    endif()
  else()
    string(FIND "${errors}" "${expected}" at)
    if(result EQUAL 0 OR at LESS 0 OR NOT named_count EQUAL 1)
      string(APPEND failures "${what}: expected only \"${expected}\", got (status ${result})\n${errors}\n")
    endif()
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
