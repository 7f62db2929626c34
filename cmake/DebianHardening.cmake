# Debian's hardening flags for every target, as dpkg-buildflags gives them
# with all hardening features on (BIND_NOW among them). The preset keeps its
# own optimisation and debug-info flags. Sanitizer builds go without: the
# fortified functions and the sanitizers' interceptors do not mix.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  set(corvane_hardening_default OFF)
else()
  set(corvane_hardening_default ON)
endif()
option(CORVANE_HARDENING "Build with Debian's hardening flags" ${corvane_hardening_default})

if(CORVANE_HARDENING)
  find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
        ${DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # -ffile-prefix-map names the folder dpkg-buildflags ran in.
    list(FILTER flags EXCLUDE REGEX "^-(O|g|ffile-prefix-map)")
    if(kind STREQUAL "LDFLAGS")
      add_link_options(${flags})
    else()
      add_compile_options(${flags})
    endif()
  endforeach()
endif()
