# clang-format, clang-tidy and the layers' includes as tests, so the test
# command fails on a formatting difference, a clang-tidy warning in our own
# sources or an include that points up the layers. clang-tidy runs as the
# compiler's companion in the tidy preset (CMAKE_CXX_CLANG_TIDY), which the
# test builds through scripts/check_code.sh tidy.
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
  add_test(NAME Code.CleanUnderClangTidy COMMAND ${corvane_check_code} tidy)
  # Instant, so it runs with the unit tests as well.
  add_test(NAME Code.LayersIncludeOnlyTheLayersBelow COMMAND ${corvane_check_code} layers)
  set_tests_properties(Code.LayersIncludeOnlyTheLayersBelow PROPERTIES LABELS layers)
  # clang-tidy runs on every core; ctest then starts nothing beside it.
  cmake_host_system_information(RESULT corvane_cores QUERY NUMBER_OF_LOGICAL_CORES)
  set_tests_properties(Code.FormattedByClangFormat Code.CleanUnderClangTidy PROPERTIES LABELS code)
  set_tests_properties(Code.CleanUnderClangTidy PROPERTIES PROCESSORS ${corvane_cores} TIMEOUT 900)
endif()

# The build tree holds only generated sources. moc's collection file
# includes the .cpp files moc wrote, as it is meant to; every other check
# still applies there.
if(CMAKE_CXX_CLANG_TIDY)
  file(WRITE ${PROJECT_BINARY_DIR}/.clang-tidy
    "InheritParentConfig: true\nChecks: '-bugprone-suspicious-include'\n")
endif()
