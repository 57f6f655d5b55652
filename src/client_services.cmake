# The client services that sit at the top of src/ (the settings store and the
# theme provider it holds), as the library `client`. Its deployment values are
# cache entries given at configure time; the defaults name no real service.
set(WUZO_DEFAULT_SERVER_URL "https://api.wuzo.invalid/" CACHE STRING
    "REST base URL used when the profile has no WUZO_SERVER_URL (ends with /)")
set(WUZO_DEFAULT_MQ_HOST "mq.wuzo.invalid" CACHE STRING
    "Message broker host used when the profile has no WUZO_MQ_HOST")
set(WUZO_MQ_FALLBACK_ADDRESS "127.0.0.1" CACHE STRING
    "Dotted IPv4 address used when the broker host does not resolve")
include(${PROJECT_SOURCE_DIR}/cmake/WuzoConfigSource.cmake)
wuzo_config_source("${CMAKE_BINARY_DIR}/generated/client_config.cc" client_config
                   kServerUrl=WUZO_DEFAULT_SERVER_URL kMqHost=WUZO_DEFAULT_MQ_HOST
                   kMqFallbackAddress=WUZO_MQ_FALLBACK_ADDRESS)

pkg_check_modules(CLIENT_CRYPTO REQUIRED IMPORTED_TARGET libcrypto)
add_library(client STATIC
  src/profile.cc
  src/protected_setting.cc
  src/traffic_statistics.cc
  src/zip_theme_provider.cc
  "${CMAKE_BINARY_DIR}/generated/client_config.cc")
target_include_directories(client PUBLIC "${PROJECT_SOURCE_DIR}/src")
target_link_libraries(client PUBLIC app utils PRIVATE PkgConfig::CLIENT_CRYPTO)

add_executable(client_unittests
  src/profile_unittest.cc)
target_link_libraries(client_unittests PRIVATE client tools wuzo_test_main GTest::gtest GTest::gmock)
gtest_discover_tests(client_unittests DISCOVERY_MODE PRE_TEST
                     PROPERTIES ENVIRONMENT "WUZO_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
