# add_project_test(<name> [EACH_CASE] SOURCES ... [LIBS ...])
# One GoogleTest program, registered with ctest as one test that runs all its cases in one
# process: starting a sanitized process and its leak check at exit cost more than most cases, so
# a process per case made the test run several times longer. EACH_CASE registers every case as a
# test of its own, in a process of its own, for programs whose cases cannot share a process (and
# -DVELMORA_TEST_EACH_CASE=ON does so for every program, to run one case with ctest -R).
# SHARDS <n> splits a program whose cases mostly wait on the virtual scanner's real-time pacing
# into n tests (<name>.<i>of<n>), each running every n-th case (GoogleTest's sharding), started
# before the others so that the longest waits overlap the rest of the run. LONG starts a
# program that cannot be split (one long case) before the others too.
# Every test runs headless (CARBON_HEADLESS=1) but those marked DISPLAY: they run under a
# virtual X server of their own (run-under-xvfb beside this file) when Xvfb is installed, and
# skip their cases where no display can be opened. Their screen is 1920 x 1080; SCREENS names others to run them on as well (each
# a test of its own, the name followed by the size: `name.1280x1024`).
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)
option(VELMORA_TEST_EACH_CASE "Register every GoogleTest case with ctest as a test of its own" OFF)

function(add_project_test name)
    cmake_parse_arguments(ARG "EACH_CASE;DISPLAY;LONG" "LSAN_SUPPRESSIONS;SHARDS" "SOURCES;LIBS;SCREENS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} testsupport GTest::gtest GTest::gtest_main
                                          GTest::gmock)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    # Test sources build at -O0: they are most of the compile time and gain little from the
    # optimiser, while the code under test keeps the build's level. The sanitizers stay on.
    target_compile_options(${name} PRIVATE -O0)
    target_precompile_headers(${name} REUSE_FROM velmora_test_pch)
    set(environment "VELMORA_SOURCE_DIR=${PROJECT_SOURCE_DIR};VELMORA_BUILD_DIR=${CMAKE_BINARY_DIR}")
    if(ARG_LSAN_SUPPRESSIONS)
        string(APPEND environment ";LSAN_OPTIONS=suppressions=${ARG_LSAN_SUPPRESSIONS}")
    endif()
    if(ARG_DISPLAY)
        find_program(XVFB Xvfb)
        foreach(screen IN ITEMS 1920x1080 ${ARG_SCREENS})
            set(test ${name})
            if(NOT screen STREQUAL 1920x1080)
                set(test ${name}.${screen})
            endif()
            set(command ${name})
            if(XVFB)
                set(command ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/run-under-xvfb ${screen}x24 $<TARGET_FILE:${name}>)
            endif()
            add_test(NAME ${test} COMMAND ${command} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
            set_tests_properties(${test} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 900
                                 ENVIRONMENT_MODIFICATION "CARBON_HEADLESS=unset:")
        endforeach()
        return()
    endif()
    string(APPEND environment ";CARBON_HEADLESS=1")
    if(ARG_EACH_CASE OR VELMORA_TEST_EACH_CASE)
        gtest_discover_tests(${name}
            DISCOVERY_MODE PRE_TEST
            WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
            PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 300)
    elseif(ARG_SHARDS)
        math(EXPR last "${ARG_SHARDS} - 1")
        foreach(index RANGE ${last})
            math(EXPR number "${index} + 1")
            set(shard ${name}.${number}of${ARG_SHARDS})
            add_test(NAME ${shard} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
            set_tests_properties(${shard} PROPERTIES TIMEOUT 900 COST 1000 ENVIRONMENT
                "${environment};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
        endforeach()
    else()
        add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 900)
        if(ARG_LONG)
            set_tests_properties(${name} PROPERTIES COST 1000)
        endif()
    endif()
endfunction()

# add_project_benchmark(<name> SOURCES ... [LIBS ...]): built only with VELMORA_BENCHMARKS.
function(add_project_benchmark name)
    if(NOT VELMORA_BENCHMARKS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    find_package(benchmark REQUIRED)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks)
endfunction()

# One precompiled GoogleTest/GoogleMock header for every test program (they share their flags).
add_executable(velmora_test_pch ${CMAKE_CURRENT_LIST_DIR}/TestPchMain.cpp)
target_link_libraries(velmora_test_pch PRIVATE GTest::gtest GTest::gmock)
target_compile_options(velmora_test_pch PRIVATE -O0)
# The project header is named from the root (not by its absolute path), so the generated header
# is the same in every clone and the compiler cache can reuse what another clone built.
target_precompile_headers(velmora_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>
                          [["testsupport/TreePath.h"]])
set_target_properties(velmora_test_pch PROPERTIES
    CXX_COMPILER_LAUNCHER "${CMAKE_CURRENT_LIST_DIR}/FreshPch.sh;${CMAKE_CXX_COMPILER_LAUNCHER}")
set_target_properties(velmora_test_pch PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/static)

# target_tree_paths(<target> NAME path [NAME path ...])
# Gives a test the path of a file of the source or build tree as the macro NAME, usable where a
# string literal was (a const char*). The path is compiled in relative to the build tree and
# resolved when the test runs (testsupport/TreePath.h), so the object does not depend on where
# the clone lies. A path may be a generator expression.
function(target_tree_paths target)
    set(pairs ${ARGN})
    while(pairs)
        list(POP_FRONT pairs macro path)
        target_compile_definitions(${target} PRIVATE
            "${macro}=::testsupport::TreePath(\"$<PATH:RELATIVE_PATH,${path},${CMAKE_BINARY_DIR}>\")")
    endwhile()
    # Test programs have the helper in their precompiled header; benchmarks and tools include it.
    get_target_property(pch ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(NOT pch)
        target_compile_options(${target} PRIVATE -include testsupport/TreePath.h)
    endif()
endfunction()
