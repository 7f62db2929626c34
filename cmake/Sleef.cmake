# SLEEF, the vectorised maths library the benchmark functions take their
# cosines and sines from (Debian: libsleef-dev). No CMake package of its own
# ships with it, so the header and library are found by name.
find_path(CORVANE_SLEEF_INCLUDE_DIR sleef.h REQUIRED)
find_library(CORVANE_SLEEF_LIBRARY sleef REQUIRED)
add_library(Sleef::sleef UNKNOWN IMPORTED)
set_target_properties(Sleef::sleef PROPERTIES
  IMPORTED_LOCATION "${CORVANE_SLEEF_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${CORVANE_SLEEF_INCLUDE_DIR}")
