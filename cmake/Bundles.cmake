# Bundles and plug-ins laid out as on the Mac:
#   <name>.<extension>/Contents/Info.plist
#   <name>.<extension>/Contents/MacOS/<name>          the shared object CFBundle loads
#   <name>.<extension>/Contents/Resources/<name>.rsrc resources compiled from text sources
#
# add_bundle(<target> NAME <name> IDENTIFIER <id> EXTENSION <bundle|plugin|ds|framework>
#            DESTINATION <folder below the staged root> | OUTPUT_DIRECTORY <absolute folder>
#            [SOURCES ...] [RESOURCES <text sources>] [LIBS ...]
#            [INFO_PLIST <template>] [INFO_KEYS <xml>] [VERSION <version>])
#
# DESTINATION stages the bundle in the install tree (build/root/<DESTINATION>); OUTPUT_DIRECTORY
# builds it into another folder instead (tests use one below the build tree). Without SOURCES
# the bundle has no executable. The Info.plist comes from a template (the default below, or
# INFO_PLIST) configured with @BUNDLE_EXECUTABLE@, @BUNDLE_IDENTIFIER@, @BUNDLE_NAME@,
# @BUNDLE_PACKAGE_TYPE@, @BUNDLE_VERSION@, @BUNDLE_EXECUTABLE_ENTRY@ (the CFBundleExecutable
# key and value, or nothing) and @BUNDLE_EXTRA_KEYS@ (INFO_KEYS: more <key>/<value> pairs, such
# as CFPlugInFactories and CFPlugInTypes). The bundle folder is the target property BUNDLE_PATH;
# <target>_resources compiles the resources, <target>_layout lays Info.plist and them in.

set(_BUNDLE_DEFAULT_INFO_PLIST [=[<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>CFBundleDevelopmentRegion</key>
	<string>English</string>
@BUNDLE_EXECUTABLE_ENTRY@	<key>CFBundleIdentifier</key>
	<string>@BUNDLE_IDENTIFIER@</string>
	<key>CFBundleInfoDictionaryVersion</key>
	<string>6.0</string>
	<key>CFBundleName</key>
	<string>@BUNDLE_NAME@</string>
	<key>CFBundlePackageType</key>
	<string>@BUNDLE_PACKAGE_TYPE@</string>
	<key>CFBundleShortVersionString</key>
	<string>@BUNDLE_VERSION@</string>
	<key>CFBundleSignature</key>
	<string>????</string>
	<key>CFBundleVersion</key>
	<string>@BUNDLE_VERSION@</string>
@BUNDLE_EXTRA_KEYS@
</dict>
</plist>
]=])

function(add_bundle target)
    cmake_parse_arguments(ARG ""
        "NAME;IDENTIFIER;EXTENSION;DESTINATION;OUTPUT_DIRECTORY;INFO_PLIST;INFO_KEYS;VERSION"
        "SOURCES;RESOURCES;LIBS" ${ARGN})
    foreach(required NAME IDENTIFIER EXTENSION)
        if(NOT ARG_${required})
            message(FATAL_ERROR "add_bundle(${target}): ${required} is required")
        endif()
    endforeach()
    if(NOT ARG_EXTENSION MATCHES "^(bundle|plugin|ds|framework)$")
        message(FATAL_ERROR "add_bundle(${target}): EXTENSION must be bundle, plugin, ds or framework")
    endif()
    if(ARG_NAME MATCHES "[/]" OR ARG_NAME STREQUAL "." OR ARG_NAME STREQUAL "..")
        message(FATAL_ERROR "add_bundle(${target}): NAME must be a plain file name")
    endif()
    if(ARG_OUTPUT_DIRECTORY)
        set(bundle_parent "${ARG_OUTPUT_DIRECTORY}")
    elseif(ARG_DESTINATION)
        set(bundle_parent "${STAGE_ROOT}/${ARG_DESTINATION}")
    else()
        message(FATAL_ERROR "add_bundle(${target}): DESTINATION or OUTPUT_DIRECTORY is required")
    endif()
    set(bundle_path "${bundle_parent}/${ARG_NAME}.${ARG_EXTENSION}")

    set(BUNDLE_NAME "${ARG_NAME}")
    set(BUNDLE_EXECUTABLE "${ARG_NAME}")
    set(BUNDLE_IDENTIFIER "${ARG_IDENTIFIER}")
    set(BUNDLE_VERSION "1.0.0")
    if(ARG_VERSION)
        set(BUNDLE_VERSION "${ARG_VERSION}")
    endif()
    if(ARG_EXTENSION STREQUAL "framework")
        set(BUNDLE_PACKAGE_TYPE "FMWK")
    else()
        set(BUNDLE_PACKAGE_TYPE "BNDL")
    endif()
    if(ARG_SOURCES)
        set(BUNDLE_EXECUTABLE_ENTRY "\t<key>CFBundleExecutable</key>\n\t<string>${ARG_NAME}</string>\n")
    else()
        set(BUNDLE_EXECUTABLE_ENTRY "")
    endif()
    set(BUNDLE_EXTRA_KEYS "${ARG_INFO_KEYS}")

    set(info_plist "${CMAKE_CURRENT_BINARY_DIR}/${target}-Info.plist")
    if(ARG_INFO_PLIST)
        get_filename_component(template "${ARG_INFO_PLIST}" ABSOLUTE)
        configure_file("${template}" "${info_plist}" @ONLY)
    else()
        file(CONFIGURE OUTPUT "${info_plist}" CONTENT "${_BUNDLE_DEFAULT_INFO_PLIST}" @ONLY)
    endif()

    if(ARG_SOURCES)
        add_library(${target} SHARED ${ARG_SOURCES})
        set_target_properties(${target} PROPERTIES
            PREFIX "" SUFFIX "" OUTPUT_NAME "${ARG_NAME}"
            LIBRARY_OUTPUT_DIRECTORY "${bundle_path}/Contents/MacOS")
        target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
        if(ARG_LIBS)
            target_link_libraries(${target} PRIVATE ${ARG_LIBS})
        endif()
    else()
        add_custom_target(${target} ALL)
    endif()
    set_property(TARGET ${target} PROPERTY BUNDLE_PATH "${bundle_path}")

    # Info.plist and the resource file are laid into the bundle by their own target, so a changed
    # template or resource source is copied again without relinking the code.
    set(layout_outputs "${bundle_path}/Contents/Info.plist")
    add_custom_command(OUTPUT "${bundle_path}/Contents/Info.plist"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${bundle_path}/Contents/Resources"
        COMMAND ${CMAKE_COMMAND} -E copy "${info_plist}" "${bundle_path}/Contents/Info.plist"
        DEPENDS "${info_plist}"
        VERBATIM)
    if(ARG_RESOURCES)
        if(COMMAND add_resource_file)
            set(compiled "${CMAKE_CURRENT_BINARY_DIR}/${target}-resources/${ARG_NAME}.rsrc")
            add_resource_file(${target}_resources OUTPUT "${compiled}" SOURCES ${ARG_RESOURCES})
            add_custom_command(OUTPUT "${bundle_path}/Contents/Resources/${ARG_NAME}.rsrc"
                COMMAND ${CMAKE_COMMAND} -E make_directory "${bundle_path}/Contents/Resources"
                COMMAND ${CMAKE_COMMAND} -E copy "${compiled}"
                        "${bundle_path}/Contents/Resources/${ARG_NAME}.rsrc"
                DEPENDS "${compiled}" ${target}_resources
                VERBATIM)
            list(APPEND layout_outputs "${bundle_path}/Contents/Resources/${ARG_NAME}.rsrc")
        else()
            message(WARNING "add_bundle(${target}): no resource compiler yet, resources left out")
        endif()
    endif()
    add_custom_target(${target}_layout ALL DEPENDS ${layout_outputs})
    add_dependencies(${target} ${target}_layout)
endfunction()
