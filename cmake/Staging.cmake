# The staged install tree: build/root is laid out as the Mac domains, and the
# Folder Manager maps the local and system domains onto it unless CARBON_ROOT says otherwise.
set(STAGE_ROOT ${CMAKE_BINARY_DIR}/root)
set(STAGE_LIBRARY ${STAGE_ROOT}/Library)
file(MAKE_DIRECTORY ${STAGE_LIBRARY})

# stage_file(<target> <source file> <destination folder below the root>)
# Copies a built or authored file into the staged tree after <target> builds.
function(stage_file target source destination)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory "${STAGE_ROOT}/${destination}"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different "${source}" "${STAGE_ROOT}/${destination}/"
        VERBATIM)
endfunction()
