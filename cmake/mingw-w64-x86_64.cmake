# Cross-builds Quorrin for 64-bit Windows with MinGW-w64 (Debian's
# g++-mingw-w64-x86-64-posix) and runs what it built under Wine: tests,
# test discovery and the build's own uses of quorrin-cli.
#
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# Wine keeps its prefix in the build folder (wine-prefix/), so the machine's
# own ~/.wine is never touched.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUORRIN_MINGW_TRIPLE x86_64-w64-mingw32)
# The posix thread model: std::thread and std::mutex need it.
find_program(CMAKE_CXX_COMPILER NAMES ${QUORRIN_MINGW_TRIPLE}-g++-posix ${QUORRIN_MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${QUORRIN_MINGW_TRIPLE}-gcc-posix ${QUORRIN_MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${QUORRIN_MINGW_TRIPLE}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${QUORRIN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# The header-only libraries (CLI11, nlohmann-json) and GoogleTest's sources
# are the build machine's: cmake/CrossBuildPackages.cmake brings them in.
# zlib goes into the programs too: Debian's MinGW zlib has no DLL to ship.
set(ZLIB_USE_STATIC_LIBS ON)

# The MinGW runtime goes into each program, so an .exe runs without
# libgcc_s_seh-1.dll, libstdc++-6.dll or libwinpthread-1.dll beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

find_program(QUORRIN_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(QUORRIN_WINE64 NAMES wine64 wine)
if(QUORRIN_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run.sh ${CMAKE_BINARY_DIR}/wine-prefix ${QUORRIN_WINE64})
endif()
