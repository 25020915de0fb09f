#!/usr/bin/env bash
# Builds the project reader's fuzz target with clang's libFuzzer, outside the gcc test build.
#   tools/fuzz/build.sh [build-dir]        (default: build/fuzz)
# Then run it on a copy of the seeds, for example:
#   mkdir -p build/fuzz/corpus && cp tools/fuzz/seeds/* build/fuzz/corpus/
#   build/fuzz/project_reader_fuzz build/fuzz/corpus -max_total_time=240
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root/build/fuzz}"
mkdir -p "$out"
cxx="$(command -v clang++-14 || command -v clang++)"
"$cxx" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/src" \
    "$root/tools/fuzz/project_reader_fuzz.cpp" \
    "$root/src/files/project_file.cpp" "$root/src/files/atomic_file.cpp" \
    "$root/src/files/midi_export.cpp" \
    "$root/src/song/song.cpp" "$root/src/song/track_stepper.cpp" \
    -o "$out/project_reader_fuzz"
echo "$out/project_reader_fuzz"
