# The system's own code, shared by both plug-in formats, the tests and the benchmarks.
# Subfolders (editor/toolbar/, editor/menus/, ...) are taken in too.
file(GLOB_RECURSE trelvik_core_sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/engine/*.cpp
    ${CMAKE_SOURCE_DIR}/widgets/*.cpp
    ${CMAKE_SOURCE_DIR}/views/*.cpp
    ${CMAKE_SOURCE_DIR}/editor/*.cpp
    ${CMAKE_SOURCE_DIR}/platform/*.cpp)

add_library(trelvik_core STATIC ${trelvik_core_sources})
target_include_directories(trelvik_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(trelvik_core PUBLIC trelvik_juce)
target_compile_options(trelvik_core PRIVATE -Wall -Wextra -Wno-unused-parameter)
set_target_properties(trelvik_core PROPERTIES
    VISIBILITY_INLINES_HIDDEN TRUE
    CXX_VISIBILITY_PRESET hidden)

# The update check's service: only its base address is the build's to choose, and it must
# be https (the paths and the form field are fixed in editor/about/update_check.h).
set(TRELVIK_UPDATE_BASE_URL "https://updates.quorrel.invalid" CACHE STRING
    "Base address of the update service: https://host[:port], no path")
if(NOT TRELVIK_UPDATE_BASE_URL MATCHES "^https://[A-Za-z0-9.:-]+$")
    message(FATAL_ERROR "TRELVIK_UPDATE_BASE_URL must be https://host[:port], got '${TRELVIK_UPDATE_BASE_URL}'")
endif()
set_property(SOURCE ${CMAKE_SOURCE_DIR}/editor/about/update_transport.cpp APPEND PROPERTY
    COMPILE_DEFINITIONS TRELVIK_UPDATE_BASE_URL="${TRELVIK_UPDATE_BASE_URL}")
