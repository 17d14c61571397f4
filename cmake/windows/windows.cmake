# Settings of the Windows cross-build only (cmake/mingw-w64-x86_64.cmake, `make windows`).

# The framework's translation units outgrow the PE object format's section limit.
add_compile_options(-Wa,-mbig-obj)

# The VST 2 client finds its headers below an SDK folder; the free headers live in
# /usr/include, which a cross-build must not search, so a folder holds only them.
set(trelvik_vst2_sdk ${CMAKE_BINARY_DIR}/vst2sdk)
file(MAKE_DIRECTORY ${trelvik_vst2_sdk})
file(CREATE_LINK /usr/include/pluginterfaces ${trelvik_vst2_sdk}/pluginterfaces SYMBOLIC)
juce_set_vst2_sdk_path(${trelvik_vst2_sdk})

# FFTW for the analysers and the framework's FFT, libpng and libjpeg for its image codecs
# (the Debian modules leave out their bundled copies): cross-built by cmake/windows/deps.sh
# into the deps folder, named by path so that the framework compiles while they are still built.
# zlib comes from the MinGW package: its static library, not the import one of zlib1.dll.
find_library(TRELVIK_ZLIB_LIBRARY NAMES libz.a z zlib REQUIRED)
add_library(trelvik_windows_libs INTERFACE)
target_include_directories(trelvik_windows_libs INTERFACE ${TRELVIK_WINDOWS_DEPS}/include)
target_link_libraries(trelvik_windows_libs INTERFACE
    ${TRELVIK_WINDOWS_DEPS}/lib/libfftw3f.a
    ${TRELVIK_WINDOWS_DEPS}/lib/libpng16.a
    ${TRELVIK_WINDOWS_DEPS}/lib/libjpeg.a
    ${TRELVIK_ZLIB_LIBRARY}
    winhttp)   # the update check's https request (platform/https_exchange_windows.cpp)
# The planner lock the analysers take is in libfftw3f.a itself (FFTW's threads part built
# into it), so the threads library the core names is nothing more here.
add_library(fftw3f_threads INTERFACE)
