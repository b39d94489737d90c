# The warning set of every target of the project. Warnings become errors only
# in the developers' presets and CI (CMAKE_COMPILE_WARNING_AS_ERROR), so that
# a user's or packager's build with another compiler never stops on one.
add_compile_options(
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wcast-qual -Wformat=2 -Wundef
  $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>
  # GCC's check finds a float promoted to double unawares. Clang's also flags
  # every double widened to long double, which the accumulators do on purpose.
  $<$<COMPILE_LANG_AND_ID:C,GNU>:-Wdouble-promotion>
  $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wdouble-promotion>)
