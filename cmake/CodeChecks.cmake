# clang-format and clang-tidy as tests, so the test command fails on a
# formatting difference or a clang-tidy warning in our own sources.
# The sanitizer build compiles the same sources as the developer build: one
# run per test command is enough.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  set(corvane_code_checks_default OFF)
else()
  set(corvane_code_checks_default ON)
endif()
option(CORVANE_CODE_CHECKS "Check formatting and clang-tidy as part of the tests"
       ${corvane_code_checks_default})

if(CORVANE_BUILD_TESTS AND CORVANE_CODE_CHECKS)
  set(corvane_check_code ${PROJECT_SOURCE_DIR}/scripts/check_code.sh)
  add_test(NAME Code.FormattedByClangFormat COMMAND ${corvane_check_code} format)
  add_test(NAME Code.CleanUnderClangTidy COMMAND ${corvane_check_code} tidy ${PROJECT_BINARY_DIR})
  # clang-tidy runs on every core; ctest then starts nothing beside it.
  cmake_host_system_information(RESULT corvane_cores QUERY NUMBER_OF_LOGICAL_CORES)
  set_tests_properties(Code.FormattedByClangFormat Code.CleanUnderClangTidy PROPERTIES LABELS code)
  set_tests_properties(Code.CleanUnderClangTidy PROPERTIES PROCESSORS ${corvane_cores} TIMEOUT 900)
endif()
