/*
 * The usage text is a single compile-time C string built from adjacent literals. It lists the
 * command forms first and then one entry per option, with descriptions in a fixed column and
 * continuation lines indented to match. It ends with a newline, so it can be printed as it is.
 */
#pragma once

// The command line's usage text, printed by --help and after a command given wrongly.

namespace tolvane {

// The --swing entry works like this: at S = 60, every odd step sounds (60 - 50) / 50 = 0.2 of a
// step late, and S = 50 plays straight. --loop takes step numbers from 0 to 1000, and --device
// counts from 0, the built-in synthesizer. Any change to the options or their ranges has to be
// made here by hand, because the text holds only literals.
inline constexpr const char* ProgramUsage =
    "Usage: tolvane-corlune [SONG.mia | SONG.mid]\n"
    "       tolvane-corlune --export-midi OUT.mid SONG.mia\n"
    "       tolvane-corlune --import-midi IN.mid OUT.mia [--from-bar N]\n"
    "       tolvane-corlune --export-audio OUT.(wav|flac|ogg) SONG.mia [--rate 44100|48000]\n"
    "                       [--no-normalize]\n"
    "       tolvane-corlune --play SONG.mia [--device N] [--loop FROM TO --times N]\n"
    "                       [--metronome] [--swing S]\n"
    "       tolvane-corlune --list-devices\n"
    "A step sequencer for General MIDI sound sources.\n"
    "\n"
    "  SONG.mia                    open this project in the window\n"
    "  SONG.mid                    import this MIDI file (.mid, .midi) in the window\n"
    "  --export-midi OUT.mid SONG  write SONG as a Standard MIDI File, without a window\n"
    "  --import-midi IN.mid OUT    import the MIDI file IN.mid and save it as the project OUT,\n"
    "                              without a window; prints what was kept and what changed\n"
    "  --from-bar N                import from bar N on: it starts the board, earlier notes\n"
    "                              are left out\n"
    "  --export-audio OUT SONG     render SONG through the built-in synthesizer into OUT, a\n"
    "                              .wav, .flac or .ogg file, without a window, the whole\n"
    "                              song scaled so that its peak is -1 dBFS; --rate 48000\n"
    "                              for 48 kHz instead of 44.1 kHz; --no-normalize keeps the\n"
    "                              synthesizer's level (scaled down only where it would clip)\n"
    "  --play SONG                 play SONG from its start to its end, without a window;\n"
    "                              Ctrl+C stops it\n"
    "  --device N                  the MIDI device to play on, numbered as in the MIDI Device\n"
    "                              menu: 0 is the built-in synthesizer (MIDI Mapper)\n"
    "  --list-devices              print the MIDI outputs, numbered as --device takes them,\n"
    "                              and the MIDI inputs, one a line\n"
    "  --loop FROM TO --times N    play steps FROM to TO (0 to 1000) N times, then end\n"
    "  --metronome                 click on every beat: channel 10, key 76 on the first beat\n"
    "                              of each bar of 16 steps, key 77 on the others\n"
    "  --swing S                   play with a swing of S % (50 to 75) instead of the song's:\n"
    "                              every odd step sounds (S - 50) / 50 of a step late\n"
    "  --help                      print this text and exit\n"
    "  --version                   print the version and exit\n"
    "\n"
    "Environment: TOLVANE_SOUNDFONT (soundfont file), TOLVANE_AUDIO_DRIVER (a FluidSynth audio\n"
    "driver: pipewire, pulseaudio, alsa, jack, oss or file; unset: pipewire, pulseaudio, alsa,\n"
    "oss, the first that opens), TOLVANE_AUDIO_FILE (the file driver's output),\n"
    "TOLVANE_MIDI_LOG (a file that receives every MIDI message sent). While a JACK server\n"
    "runs, the outputs include the program's JACK MIDI output and the synthesizer plays\n"
    "through JACK unless TOLVANE_AUDIO_DRIVER names another driver.\n";

} // namespace tolvane
