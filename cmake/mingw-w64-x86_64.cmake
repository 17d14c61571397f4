# Cross-build for 64-bit Windows with Debian's MinGW-w64 tool chain (posix threads,
# for std::thread and std::mutex). `make windows` uses it; the Linux build never does.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TRELVIK_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${TRELVIK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TRELVIK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${TRELVIK_MINGW_TRIPLE}-windres)

# Libraries and headers come from the MinGW sysroot and the libraries cross-built into
# build-win/deps; programs (juceaide, pkg-config) from the build machine.
# The deps folder is handed on through the environment so that try_compile sees it too.
if(TRELVIK_WINDOWS_DEPS)
    set(ENV{TRELVIK_WINDOWS_DEPS} "${TRELVIK_WINDOWS_DEPS}")
else()
    set(TRELVIK_WINDOWS_DEPS "$ENV{TRELVIK_WINDOWS_DEPS}")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${TRELVIK_MINGW_TRIPLE} ${TRELVIK_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# pkg-config answers for the cross-built libraries only, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${TRELVIK_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# The framework's CMake support, with its native helper juceaide, is the build machine's.
set(JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "")

# Nothing beside the DLLs: the C and C++ runtimes and winpthread linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
