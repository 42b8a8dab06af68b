# add_fuzz_target(<name> SOURCES ... [LIBS ...] [CORPUS dir] [DICT file] [MAX_LEN bytes]
#                 [SEEDS sources...] [SEED_LIBS libs...])
#
# One fuzz target: sources that define LLVMFuzzerTestOneInput (and, if they need it,
# LLVMFuzzerInitialize). Every build makes fuzz_replay_<name>, a plain program that runs each
# file of the committed seed corpus through the target once; ctest runs it as
# fuzz_replay.<name>, so a regression input fails the normal test run in seconds and no clang is
# needed there. With -DVELMORA_FUZZ=ON (a clang build, see scripts/fuzz) it also makes
# fuzz_<name>, the libFuzzer program.
#
# SEEDS names the sources of fuzz_seeds_<name>, a program that writes the seed inputs with the
# project's own writers into the folder it is given (`scripts/fuzz --seeds <name>` runs it into
# the committed corpus).
#
# The corpus defaults to <folder>/corpus; DICT and MAX_LEN are recorded for scripts/fuzz.
option(VELMORA_FUZZ "Build the libFuzzer programs (needs clang)" OFF)

set(VELMORA_FUZZ_REPLAY_MAIN ${PROJECT_SOURCE_DIR}/fuzz/support/ReplayMain.cpp)

if(VELMORA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VELMORA_FUZZ needs clang (CC=clang CXX=clang++); scripts/fuzz sets it up")
    endif()
    if(NOT VELMORA_SANITIZE)
        message(FATAL_ERROR "VELMORA_FUZZ runs with the sanitizers: add -DVELMORA_SANITIZE=ON")
    endif()
    # Every library is instrumented for coverage, so libFuzzer sees the parsers, not only the
    # target's own file; the fuzzer's main comes in at the link of each fuzz_<name>.
    add_compile_options(-fsanitize=fuzzer-no-link)
    add_link_options(-fsanitize=fuzzer-no-link)
    add_custom_target(fuzzers)
endif()

function(add_fuzz_target name)
    cmake_parse_arguments(ARG "" "CORPUS;DICT;MAX_LEN" "SOURCES;LIBS;SEEDS;SEED_LIBS" ${ARGN})
    if(NOT ARG_CORPUS)
        set(ARG_CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus)
    endif()
    if(NOT ARG_MAX_LEN)
        set(ARG_MAX_LEN 65536)
    endif()

    add_executable(fuzz_replay_${name} ${ARG_SOURCES} ${VELMORA_FUZZ_REPLAY_MAIN})
    target_link_libraries(fuzz_replay_${name} PRIVATE ${ARG_LIBS})
    target_compile_definitions(fuzz_replay_${name} PRIVATE VELMORA_FUZZ_MAX_LEN=${ARG_MAX_LEN})
    set_target_properties(fuzz_replay_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    # The replay and seed programs are test drivers: -O0 like the test sources, while the parsers
    # they feed keep the build's level in their libraries.
    target_compile_options(fuzz_replay_${name} PRIVATE -O0)
    # The replay main asks whether the target defines LLVMFuzzerInitialize through a weak
    # reference, which only means something when the target's sources are another compiler run.
    set_source_files_properties(${VELMORA_FUZZ_REPLAY_MAIN} TARGET_DIRECTORY fuzz_replay_${name}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    add_test(NAME fuzz_replay.${name} COMMAND fuzz_replay_${name} ${ARG_CORPUS}
             WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(fuzz_replay.${name} PROPERTIES
        TIMEOUT 120
        LABELS fuzz
        ENVIRONMENT "CARBON_HEADLESS=1;VELMORA_SOURCE_DIR=${PROJECT_SOURCE_DIR};VELMORA_BUILD_DIR=${CMAKE_BINARY_DIR}")

    if(ARG_SEEDS)
        add_executable(fuzz_seeds_${name} ${ARG_SEEDS})
        target_link_libraries(fuzz_seeds_${name} PRIVATE ${ARG_SEED_LIBS})
        set_target_properties(fuzz_seeds_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
        target_compile_options(fuzz_seeds_${name} PRIVATE -O0)
    endif()

    # What scripts/fuzz needs to run the target: its corpus, dictionary and input cap.
    set(info "corpus=${ARG_CORPUS}\nmax_len=${ARG_MAX_LEN}\n")
    if(ARG_DICT)
        string(APPEND info "dict=${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DICT}\n")
    endif()
    if(ARG_SEEDS)
        string(APPEND info "seeds=fuzz_seeds_${name}\n")
    endif()
    file(WRITE ${CMAKE_BINARY_DIR}/fuzz/${name}.info "${info}")

    if(VELMORA_FUZZ)
        add_executable(fuzz_${name} ${ARG_SOURCES})
        target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
        target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
        set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
        add_dependencies(fuzzers fuzz_${name})
    endif()
endfunction()
