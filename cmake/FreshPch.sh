#!/bin/sh
# Compiler launcher for the precompiled test header: removes the old .gch before the compiler
# makes the new one. Left in place, the compiler reads the old header while it writes the new
# one, and the compiler cache hashes it, so the new header (and every test object hashed with
# it) would depend on the build's history and never match what a fresh clone builds.
prev=
for arg in "$@"; do
    if [ "$prev" = "-o" ]; then
        case $arg in
            *.gch) rm -f "$arg" ;;
        esac
    fi
    prev=$arg
done
exec "$@"
