# The framework's plug-in client module as the plug-ins compile it: a copy in the build folder
# with the patches of cmake/patches/ applied (the Debian package's files stay as installed).
# Only the VST3 client's translation unit is taken from the copy; every other module, and the
# client's other formats, compile from the package. Configuring fails when a patch does not
# apply, so a changed framework never builds unpatched.
find_program(TRELVIK_PATCH_PROGRAM patch REQUIRED)

set(TRELVIK_PATCHED_MODULES ${CMAKE_BINARY_DIR}/juce_patched)
set(trelvik_client_source ${JUCE_MODULES_DIR}/juce_audio_plugin_client)
set(trelvik_client_patches
    ${CMAKE_SOURCE_DIR}/cmake/patches/vst3_private_data.patch
    ${CMAKE_SOURCE_DIR}/cmake/patches/vst3_track_properties.patch)

# The copy is made again only when a patch or the module changes: a configure alone then
# leaves its time stamps, and the plug-ins are not rebuilt. Both are configure dependencies.
# A build configures again only for a dependency newer than its last configure, and a Debian
# package installs its files with their own (older) times: so dpkg's file list of the package
# that holds the module, which every install or update of it writes anew, is one too. An
# updated framework package is then copied and patched again by the next build.
file(GLOB_RECURSE trelvik_client_files LIST_DIRECTORIES FALSE CONFIGURE_DEPENDS ${trelvik_client_source}/*)
list(SORT trelvik_client_files)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${trelvik_client_patches} ${trelvik_client_files})
find_program(TRELVIK_DPKG_QUERY dpkg-query)
if(TRELVIK_DPKG_QUERY)
    # "package[:arch][, package...]: folder"; nothing when no package holds the folder.
    execute_process(COMMAND ${TRELVIK_DPKG_QUERY} -S ${trelvik_client_source}
                    OUTPUT_VARIABLE trelvik_client_owners RESULT_VARIABLE trelvik_query_result
                    ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(trelvik_query_result EQUAL 0)
        string(REGEX REPLACE ": /.*$" "" trelvik_client_owners "${trelvik_client_owners}")
        string(REPLACE ", " ";" trelvik_client_owners "${trelvik_client_owners}")
        foreach(owner IN LISTS trelvik_client_owners)
            if(EXISTS /var/lib/dpkg/info/${owner}.list)
                set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS /var/lib/dpkg/info/${owner}.list)
            endif()
        endforeach()
    endif()
endif()
set(trelvik_copy_key "")
foreach(input IN LISTS trelvik_client_patches trelvik_client_files)
    file(SHA256 ${input} input_hash)
    string(APPEND trelvik_copy_key "${input_hash}\n")
endforeach()
string(SHA256 trelvik_copy_key "${trelvik_copy_key}")

set(trelvik_copy_stamp ${TRELVIK_PATCHED_MODULES}/.patched)
set(trelvik_copy_made "")
if(EXISTS ${trelvik_copy_stamp})
    file(READ ${trelvik_copy_stamp} trelvik_copy_made)
endif()

if(NOT trelvik_copy_made STREQUAL trelvik_copy_key)
    file(REMOVE_RECURSE ${TRELVIK_PATCHED_MODULES})
    file(COPY ${trelvik_client_source} DESTINATION ${TRELVIK_PATCHED_MODULES}
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
         DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                               WORLD_READ WORLD_EXECUTE)
    foreach(patch_file IN LISTS trelvik_client_patches)
        execute_process(
            COMMAND ${TRELVIK_PATCH_PROGRAM} --batch --forward --fuzz=0 --no-backup-if-mismatch
                    --reject-file=- -p1 -d ${TRELVIK_PATCHED_MODULES} -i ${patch_file}
            RESULT_VARIABLE patch_result
            OUTPUT_VARIABLE patch_output
            ERROR_VARIABLE patch_output)
        if(NOT patch_result EQUAL 0)
            file(REMOVE_RECURSE ${TRELVIK_PATCHED_MODULES})
            message(FATAL_ERROR "${patch_file} does not apply to ${trelvik_client_source}:\n${patch_output}")
        endif()
    endforeach()
    file(WRITE ${trelvik_copy_stamp} "${trelvik_copy_key}")
    message(STATUS "Patched framework client: ${TRELVIK_PATCHED_MODULES}/juce_audio_plugin_client")
endif()

# Every VST3 client built here compiles the patched file.
set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES
    ${TRELVIK_PATCHED_MODULES}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp)

# A target compiling the client: its module headers from the copy too, ahead of the package's
# folder, so that no header of the module is read from both places.
function(trelvik_use_patched_client target)
    target_include_directories(${target} BEFORE PRIVATE ${TRELVIK_PATCHED_MODULES})
endfunction()
