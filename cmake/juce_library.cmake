# JUCE's modules compile once into this static library; the plug-ins, tests,
# benchmarks and the test host all link it, so every target sees the same flags.
add_library(trelvik_juce STATIC)

target_link_libraries(trelvik_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_dsp
        juce::juce_opengl
    PUBLIC
        juce::juce_recommended_config_flags)

if(NOT WIN32)   # the Windows build's libraries: cmake/windows/windows.cmake
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
endif()

# No modal loops: inside a host a modal loop runs only the plug-in's own windows and freezes
# the host's, so every page, dialog and chooser opens asynchronously.
target_compile_definitions(trelvik_juce
    PUBLIC
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=1
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_USE_MP3AUDIOFORMAT=0
        JUCE_DSP_USE_STATIC_FFTW=1
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_VST=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# The Debian modules take PNG and JPEG from the system: whoever links juce_graphics needs them.
if(WIN32)
    target_link_libraries(trelvik_juce PUBLIC trelvik_windows_libs)
else()
target_link_libraries(trelvik_juce PUBLIC PkgConfig::FFTW3F PkgConfig::CURL juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()

# Hand the modules' include paths and definitions on to everything that links us.
target_include_directories(trelvik_juce INTERFACE
    $<TARGET_PROPERTY:trelvik_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(trelvik_juce INTERFACE
    $<TARGET_PROPERTY:trelvik_juce,COMPILE_DEFINITIONS>)
set_target_properties(trelvik_juce PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
