# Cross build for 32-bit Windows with Debian's mingw-w64 i686 toolchain
# (g++-mingw-w64-i686, binutils-mingw-w64-i686). The test programs and the
# .exe files run under Wine:
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(TAMSEL_MINGW_TRIPLE i686-w64-mingw32)

# Debian ships each compiler in two thread models. The posix one has
# std::thread and std::mutex (GCC 12's win32 model has neither), which the
# GoogleTest build and its tests may use; its winpthreads is linked statically
# with the rest of the runtime, so the .exe files still need no MinGW DLL.
set(TAMSEL_MINGW_THREADS posix CACHE STRING "Thread model of the mingw-w64 compiler: posix or win32")

find_program(CMAKE_C_COMPILER NAMES ${TAMSEL_MINGW_TRIPLE}-gcc-${TAMSEL_MINGW_THREADS} ${TAMSEL_MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${TAMSEL_MINGW_TRIPLE}-g++-${TAMSEL_MINGW_THREADS} ${TAMSEL_MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${TAMSEL_MINGW_TRIPLE}-windres REQUIRED)
find_program(CMAKE_AR NAMES ${TAMSEL_MINGW_TRIPLE}-ar)
find_program(CMAKE_RANLIB NAMES ${TAMSEL_MINGW_TRIPLE}-ranlib)

set(CMAKE_FIND_ROOT_PATH /usr/${TAMSEL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# add_test runs the test programs through Wine; tamsel_add_test
# (cmake/TamselTests.cmake) gives every test Wine's environment and the
# fixture of the prefix in the build tree. Without Wine the .exe files still
# build, and only the tests that need no Wine are registered.
find_program(TAMSEL_WINE NAMES wine)
if(TAMSEL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TAMSEL_WINE})
endif()
