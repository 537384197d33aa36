# Cross build of the back end for 64-bit Windows with MinGW-w64 (the POSIX thread model,
# which std::thread and std::mutex need). Tests and tools run under Wine.
#
#   cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BRIVO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BRIVO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BRIVO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${BRIVO_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${BRIVO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained .exe per program: no MinGW runtime DLLs to ship or to find under Wine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(BRIVO_WINE NAMES wine64 wine)
if(BRIVO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BRIVO_WINE})
endif()
