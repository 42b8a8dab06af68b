#!/usr/bin/env bash
# Peak memory of a streamed scan at two sizes: twscan's maximum resident set (/usr/bin/time -v)
# scanning the test data source's whole glass in 48-bit colour at 300 and at 1200 dpi (16 times
# the rows and columns' worth of data) into PNG, TIFF and PNM, beside the same program opening
# the source and negotiating without scanning (-n), which is the baseline: what the process
# needs before any image. Strips that arrive out of order are covered by the strip tests.
#   tools/twscan/benchmarks/peak-memory.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
twscan="$build/bin/twscan"
sources="$build/tests/twain-sources"
[ -x "$twscan" ] && [ -d "$sources/TestSource.ds" ] ||
    { echo "peak-memory: build twscan and twain_test_sources in $build first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/root/Library/Image Capture/TWAIN Data Sources" "$work/home/Library" "$work/out"
cp -r "$sources/TestSource.ds" "$work/root/Library/Image Capture/TWAIN Data Sources/"
export CARBON_ROOT="$work/root" CARBON_HOME="$work/home"
# Leak checking at exit would add its own memory to a sanitizer build's figure.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

peak() { # max RSS in MB of twscan with the arguments given
    /usr/bin/time -f "%M" -o "$work/rss" "$twscan" "$@" >/dev/null 2>"$work/err" ||
        { cat "$work/err" >&2; exit 1; }
    awk '{ printf "%.1f", $1 / 1024 }' "$work/rss"
}

echo "build: $build"
echo "baseline (twscan -n, no scan): $(peak -n --mode color48 --resolution 1200) MB"
printf '%-6s %-12s %-7s %12s %10s\n' dpi pixels format "image MB" "peak MB"
for dpi in 300 1200; do
    width=$((2 * dpi)) height=$((3 * dpi))
    image=$(awk -v w=$width -v h=$height 'BEGIN { printf "%.1f", w * h * 6 / 1048576 }')
    for format in png tiff pnm; do
        rss=$(peak -o "$work/out/scan.$format" --mode color48 --resolution $dpi)
        printf '%-6s %-12s %-7s %12s %10s\n' $dpi "${width}x$height" $format "$image" "$rss"
        rm -f "$work/out/scan.$format"
    done
done
