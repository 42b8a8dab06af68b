# Build-wide options: output folders, warnings, sanitizers, ccache.

option(VELMORA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(VELMORA_BENCHMARKS "Build the benchmarks (never part of the default test run)" OFF)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/static)

# Shared libraries in build/lib find each other and are found by build/bin programs.
set(CMAKE_BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")

# ccache, set up so that a fresh clone in another folder hits what an earlier build cached:
# paths under the clone are hashed relative to it (base_dir), debug information names the clone
# as "." (so the working folder need not be hashed), and the precompiled test header is
# accepted (sloppiness). The inode cache keeps each file's hash by inode and time: without it
# every hit hashed the ~140 MB precompiled header again (2.6 CPU-s a hit instead of ~0.3).
# The settings travel in the environment through env(1), which starts several times faster than
# `cmake -E env` (it runs once per compile).
find_program(CCACHE_PROGRAM ccache)
find_program(ENV_PROGRAM env)
if(CCACHE_PROGRAM AND ENV_PROGRAM)
    set(ccache_launcher ${ENV_PROGRAM}
        CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
        CCACHE_INODECACHE=true
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${ccache_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${ccache_launcher})
    add_compile_options(-fpch-preprocess)
endif()
add_compile_options(-fdebug-prefix-map=${PROJECT_SOURCE_DIR}=.)

# Four-character literals such as 'SCAN' are the Mac way of writing OSType values.
add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-multichar)

if(VELMORA_SANITIZE)
    set(sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined
                       -fno-omit-frame-pointer)
    add_compile_options(${sanitize_flags})
    add_link_options(${sanitize_flags})
    # The sanitizer build compiles the code under test at -O1 with line tables only: the level
    # AddressSanitizer is made for, at less than half the compile time of -O2 with full debug
    # information, and its reports still name file and line. Test sources stay at -O0 and hot
    # loops keep their own level (both set later on the command line, which wins).
    add_compile_options(-O1 -g1)
endif()

# Unity builds: sources compiled in batches (cmake/Unity.cmake, applied once every target exists).
# Off by default until a whole sanitizer build and test run have passed with them.
option(VELMORA_UNITY_BUILD "Compile each target's sources in batches (unity build)" ON)
