# The login service at the top of src/, as the library `login`. It resets
# the stores of the contacts, messaging and the feed when another account
# takes over, and the owner's card it fetches checks the login state, so
# `login` and `contact` name each other (static libraries may).
add_library(login STATIC src/login_service.cc)
target_include_directories(login PUBLIC "${PROJECT_SOURCE_DIR}/src")
target_link_libraries(login PUBLIC http client contact msg tweet)

add_executable(login_unittests src/login_service_unittest.cc)
target_link_libraries(login_unittests PRIVATE login fake_service tools wuzo_test_main
                      GTest::gtest GTest::gmock)
gtest_discover_tests(login_unittests DISCOVERY_MODE PRE_TEST
                     PROPERTIES ENVIRONMENT "WUZO_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
