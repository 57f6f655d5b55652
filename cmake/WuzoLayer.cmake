# wuzo_layer(NAME DIR <dir> [DEPS <targets...>] [TEST_DEPS <targets...>]
#            [UI_DIRS <dirs...>])
#
# One library per layer folder: every .cc under DIR is a source, except
# *_unittest.cc files, which form the layer's test program <NAME>_unittests,
# and *_main.cc files, which are programs of their own and are declared by hand.
#
# Files under a ui/ folder are screens. The screens of every subsystem call
# each other (a page opens another subsystem's page) and the shell's windows,
# so they are left out of their own folder's library and built into the
# shell's, which names those folders in UI_DIRS.
function(wuzo_layer name)
  cmake_parse_arguments(L "" "DIR" "DEPS;TEST_DEPS;UI_DIRS" ${ARGN})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS "${L_DIR}/*.cc")
  list(FILTER all_sources EXCLUDE REGEX "^${L_DIR}/(.*/)?ui/")
  foreach(ui_dir IN LISTS L_UI_DIRS)
    file(GLOB_RECURSE ui_sources CONFIGURE_DEPENDS "${ui_dir}/*.cc")
    list(APPEND all_sources ${ui_sources})
  endforeach()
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
