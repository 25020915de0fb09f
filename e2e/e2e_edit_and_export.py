"""A range selected with the Select Area tool, cut, pasted with insertion further on, everything
transposed up, saved with Ctrl+S and exported with Ctrl+E through the file dialog: the project
and the MIDI file hold exactly the edited song."""

import os
import subprocess

import mido

from harness import TRACK_COLOURS, check, run_scenario, wait_for
from song_model import Song

SELECTION = (4, 7)
PASTE_AT = 10
VIEWED = [s for s in range(24) if s not in (0, PASTE_AT)]  # the insertion marker hatches these


def starting_song():
    song = Song()
    song.put_note(0, 0, 3, 60)
    song.put_note(0, 4, 7, 62)
    song.put_note(0, 8, 9, 64, inst=24)
    song.put_note(1, 2, 9, 70, inst=131)  # a snare on the percussion channel
    song.put_note(2, 6, 6, 50, inst=40)
    return song


def setup(workdir):
    path = os.path.join(workdir, "song.mia")
    with open(path, "wb") as f:
        f.write(starting_song().mia_bytes())
    return [path]


def column_is(app, step, colour):
    board = app.board
    x = board.left + 16 * (step - board.first_step)
    shot = app.screenshot()
    return all(shot.pixel(x, board.top + y) == colour for y in range(0, board.height, 5))


def exported_notes(path):
    """The notes of each chunk of a MIDI file as read by an independent reader, in the form of
    Song.played_notes, and the file's tempo."""
    midi = mido.MidiFile(path)
    check(midi.type == 1 and len(midi.tracks) == 9 and midi.ticks_per_beat == 48,
          "not a format 1 file of 9 chunks at 48 ticks per quarter note")
    tempo = [m.tempo for m in midi.tracks[0] if m.type == "set_tempo"]
    notes = []
    for track, chunk in enumerate(midi.tracks[1:]):
        tick, program, sounding = 0, None, {}
        for message in chunk:
            tick += message.time
            check(tick % 12 == 0, "an event off the step grid at tick %d" % tick)
            if message.type == "program_change":
                program = message.program
            elif message.type == "note_on" and message.velocity > 0:
                sounding[(message.channel, message.note)] = (
                    tick // 12, program if message.channel != 9 else None)
            elif message.type in ("note_off", "note_on"):
                start, at_program = sounding.pop((message.channel, message.note))
                notes.append((track, message.channel, message.note, start, tick // 12,
                              at_program))
        check(not sounding, "notes left sounding in chunk %d" % (track + 1))
    return sorted(notes, key=lambda n: (n[3], n[0])), tempo


def edit_and_export(app, workdir):
    song_path = os.path.join(workdir, "song.mia")
    original = open(song_path, "rb").read()
    expected = starting_song()
    board = app.board
    any_row = board.first_row + 3

    app.click_control("FunctionBut_2")
    app.drag(board.step_centre(SELECTION[0], any_row), board.step_centre(SELECTION[1], any_row))
    wait_for(lambda: column_is(app, SELECTION[0], (0, 0, 255)), "the selection to be shown")

    app.click_control("CutBut")
    clip = expected.cut(*SELECTION)
    app.wait_for_board(expected, VIEWED, "the song after the cut")

    # Cut leaves the Start/Insertion Position tool chosen: a click sets where to paste.
    app.click(*board.step_centre(PASTE_AT, any_row))
    wait_for(lambda: column_is(app, PASTE_AT, TRACK_COLOURS[0]), "the insertion marker")

    app.click_control("PasteIntoBut")
    expected.paste_insert(clip, PASTE_AT)
    app.wait_for_board(expected, VIEWED, "the song after the paste with insertion")

    app.click_control("TransposeBut_1")
    expected.transpose(up=True)
    app.wait_for_board(expected, VIEWED, "the song transposed up")

    app.key("ctrl+s")
    saved = app.wait_for_file(song_path, different_from=original)
    check(saved == expected.mia_bytes(), "the saved project differs from the expected one")

    export_path = os.path.join(workdir, "exported.mid")
    app.key("ctrl+e")
    dialog = wait_for(lambda: app.windows("^Export to MIDI File$"), "the export dialog")[0]
    wait_for(lambda: app.focused_window() == dialog, "the export dialog to have focus")
    app.type_text(export_path)
    app.key("Return")
    exported = app.wait_for_file(export_path)
    wait_for(lambda: not app.windows("^Export to MIDI File$"), "the export dialog to close")

    # The same song exported by the program's command line, from the saved project.
    reference_path = os.path.join(workdir, "reference.mid")
    subprocess.run([app.program, "--export-midi", reference_path, song_path], check=True,
                   timeout=120, env=app.command_env())
    check(exported == open(reference_path, "rb").read(),
          "the export differs from the command line's export of the saved project")

    notes, tempo = exported_notes(export_path)
    check(tempo == [500000], "tempo %r" % tempo)
    check(notes == expected.played_notes(),
          "exported notes %r, expected %r" % (notes, expected.played_notes()))
    app.quit_with_f4()


if __name__ == "__main__":
    run_scenario(edit_and_export, setup)
