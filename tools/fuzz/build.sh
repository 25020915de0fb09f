#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, outside the gcc test build: the project reader
# and the MIDI file reader with the import, the reader of the window's remembered options, and
# the MIDI input's reading of the messages it receives.
#   tools/fuzz/build.sh [build-dir]        (default: build/fuzz)
# Then run one on a copy of its seeds, for example:
#   mkdir -p build/fuzz/corpus && cp tools/fuzz/seeds/* build/fuzz/corpus/
#   build/fuzz/project_reader_fuzz build/fuzz/corpus -max_total_time=240
#   mkdir -p build/fuzz/midi-corpus && cp tools/fuzz/midi_seeds/* build/fuzz/midi-corpus/
#   build/fuzz/midi_reader_fuzz build/fuzz/midi-corpus -max_total_time=240
#   build/fuzz/input_message_fuzz -max_total_time=240
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root/build/fuzz}"
mkdir -p "$out"
cxx="$(command -v clang++-14 || command -v clang++)"
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I"$root/src")
import=()
for part in "" _bars _layout _notes _open_notes _programs _report _survey; do
    import+=("$root/src/files/midi_import$part.cpp")
done
song=("$root/src/song/song.cpp" "$root/src/song/track_stepper.cpp" "$root/src/song/number_field.cpp"
      "$root/src/song/swing.cpp" "$root/src/song/track_mix.cpp")
# The writer of every file and the fields of the program's text files, which both readers use.
files=("$root/src/files/atomic_file.cpp" "$root/src/files/replacing_file.cpp"
       "$root/src/files/temporary_copies.cpp" "$root/src/files/regular_file.cpp"
       "$root/src/files/text_fields.cpp")
"$cxx" "${flags[@]}" \
    "$root/tools/fuzz/project_reader_fuzz.cpp" \
    "$root/src/files/project_file.cpp" "$root/src/files/project_extensions.cpp" \
    "$root/src/files/midi_export.cpp" "${files[@]}" "${song[@]}" \
    -o "$out/project_reader_fuzz"
echo "$out/project_reader_fuzz"
"$cxx" "${flags[@]}" \
    "$root/tools/fuzz/midi_reader_fuzz.cpp" \
    "$root/src/files/midi_reader.cpp" "${import[@]}" \
    "$root/src/files/midi_export.cpp" "${files[@]}" "${song[@]}" \
    -o "$out/midi_reader_fuzz"
echo "$out/midi_reader_fuzz"
# The window's remembered options, over Qt Core (not instrumented itself).
"$cxx" "${flags[@]}" -fPIC $(pkg-config --cflags Qt6Core) \
    "$root/tools/fuzz/options_store_fuzz.cpp" "$root/src/platform/options_store.cpp" \
    $(pkg-config --libs Qt6Core) -o "$out/options_store_fuzz"
echo "$out/options_store_fuzz"
"$cxx" "${flags[@]}" \
    "$root/tools/fuzz/input_message_fuzz.cpp" "$root/src/midi/input_message.cpp" \
    -o "$out/input_message_fuzz"
echo "$out/input_message_fuzz"
