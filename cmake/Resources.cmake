# add_resource_file(<target> OUTPUT <file.rsrc> SOURCES <source.r>...)
# Builds one resource file from readable sources with rescompile (tools/rescompile) at build
# time. <target> is a new target that is part of ALL; make a bundle or a test depend on it.
# Relative SOURCES are taken from the current source folder, a relative OUTPUT in the current
# build folder. PNGs and files the sources name are tracked through a depfile.
function(add_resource_file target)
    cmake_parse_arguments(ARG "" "OUTPUT" "SOURCES" ${ARGN})
    if(NOT ARG_OUTPUT OR NOT ARG_SOURCES)
        message(FATAL_ERROR "add_resource_file(${target}): OUTPUT and SOURCES are required")
    endif()
    get_filename_component(output "${ARG_OUTPUT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
    set(sources "")
    foreach(source IN LISTS ARG_SOURCES)
        get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        list(APPEND sources "${source}")
    endforeach()
    get_filename_component(output_dir "${output}" DIRECTORY)
    add_custom_command(
        OUTPUT "${output}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${output_dir}"
        COMMAND $<TARGET_FILE:rescompile> -o "${output}" --depfile "${output}.d" ${sources}
        DEPENDS rescompile ${sources}
        DEPFILE "${output}.d"
        COMMENT "Compiling resources ${output}"
        VERBATIM)
    add_custom_target(${target} ALL DEPENDS "${output}")
    set_target_properties(${target} PROPERTIES RESOURCE_FILE "${output}")
endfunction()

# project_resource_sources(<name> <variable> [LANGUAGE <language>])
# The sources of resources/<name>/ (every *.r, sorted) into <variable>, for a bundle's
# add_bundle(... RESOURCES ...).
# The texts of one language go in with the folder's own sources: resources/<name>/<language>/
# (VELMORA_LANGUAGE, English unless configured otherwise, or the LANGUAGE given). A file of
# the language's folder takes the place of the English file of its name; the English files it
# has no file for come in as they are, so a language holds only what it says otherwise.
set(VELMORA_LANGUAGE "English" CACHE STRING "The language of the resource texts (a sub-folder of resources/<name>/)")

function(project_resource_sources name variable)
    cmake_parse_arguments(ARG "" "LANGUAGE" "" ${ARGN})
    set(language ${VELMORA_LANGUAGE})
    if(ARG_LANGUAGE)
        set(language ${ARG_LANGUAGE})
    endif()
    set(folder "${PROJECT_SOURCE_DIR}/resources/${name}")
    file(GLOB sources CONFIGURE_DEPENDS "${folder}/*.r" "${folder}/${language}/*.r")
    if(NOT language STREQUAL "English")
        file(GLOB english RELATIVE "${folder}/English" CONFIGURE_DEPENDS "${folder}/English/*.r")
        foreach(file IN LISTS english)
            if(NOT EXISTS "${folder}/${language}/${file}")
                list(APPEND sources "${folder}/English/${file}")
            endif()
        endforeach()
    endif()
    list(SORT sources)
    set(${variable} ${sources} PARENT_SCOPE)
endfunction()

# add_project_resources(<name>)
# The resource file of resources/<name>/ compiled to build/resources/<name>.rsrc by the target
# <name>_resources. Nothing happens when a target of that name exists already (a bundle named
# <name> made it through add_bundle), so resources/ can build every folder no bundle claimed.
# The file's path is the target's RESOURCE_FILE property.
function(add_project_resources name)
    if(TARGET ${name}_resources)
        return()
    endif()
    project_resource_sources(${name} sources)
    if(NOT sources)
        message(FATAL_ERROR "add_project_resources(${name}): no sources in resources/${name}/")
    endif()
    add_resource_file(${name}_resources
        OUTPUT "${CMAKE_BINARY_DIR}/resources/${name}.rsrc"
        SOURCES ${sources})
endfunction()
