# Cross-build for 32-bit Windows with MinGW-w64 (Debian's g++-mingw-w64-i686).
# The posix-thread compilers are named explicitly, since only their C++
# library has std::mutex, which GoogleTest needs. Every program and DLL is
# linked statically (-static: libstdc++, libgcc and winpthread), so none needs
# a runtime DLL beside it; zepTrend6.dll links no runtime at all
# (src/zepTrend6_win32.cmake). Doubles are computed in SSE2 registers.
# Programs run under Wine, in a private prefix inside the build folder.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(zep_target i686-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${zep_target}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${zep_target}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${zep_target}-windres REQUIRED)
find_program(CMAKE_OBJDUMP NAMES ${zep_target}-objdump REQUIRED)
find_program(ZEP_DLLTOOL NAMES ${zep_target}-dlltool REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${zep_target})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run ${CMAKE_BINARY_DIR}/wine-prefix)
