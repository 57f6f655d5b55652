# wuzo_layer(NAME DIR <dir> [DEPS <targets...>] [TEST_DEPS <targets...>])
#
# One library per layer folder: every .cc under DIR is a source, except
# *_unittest.cc files, which form the layer's test program <NAME>_unittests,
# and *_main.cc files, which are programs of their own and are declared by hand.
function(wuzo_layer name)
  cmake_parse_arguments(L "" "DIR" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS "${L_DIR}/*.cc")
  set(lib_sources "")
  set(test_sources "")
  foreach(src IN LISTS all_sources)
    if(src MATCHES "_unittest\\.cc$")
      list(APPEND test_sources "${src}")
    elseif(NOT src MATCHES "_main\\.cc$")
      list(APPEND lib_sources "${src}")
    endif()
  endforeach()
  if(lib_sources)
    add_library(${name} STATIC ${lib_sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${L_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
  if(test_sources)
    add_executable(${name}_unittests ${test_sources})
    target_link_libraries(${name}_unittests PRIVATE ${name} ${L_TEST_DEPS} wuzo_test_main GTest::gtest GTest::gmock)
    # Where the source tree lies from the test program's folder, for
    # testing/test_source_dir.h when the program runs outside ctest.
    file(RELATIVE_PATH source_from_tests "${CMAKE_CURRENT_BINARY_DIR}" "${PROJECT_SOURCE_DIR}")
    target_compile_definitions(${name}_unittests PRIVATE
                               "WUZO_SOURCE_FROM_TEST_PROGRAM=\"${source_from_tests}\"")
    gtest_discover_tests(${name}_unittests DISCOVERY_MODE PRE_TEST
                         DISCOVERY_TIMEOUT ${WUZO_TEST_LISTING_TIMEOUT}
                         PROPERTIES ENVIRONMENT "WUZO_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endif()
endfunction()
