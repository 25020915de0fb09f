"""Play from the Play button: the MIDI messages go out at the song's steps, the synthesizer's
rendering sounds where the notes play and is silent before, the green cursor runs over the board;
a second play is ended with Stop and leaves no note sounding."""

import statistics
import wave

from harness import check, opening_song, run_scenario, wait_for
from song_model import Song

STEP_MS = 125  # at 120 beats per minute


def the_song():
    song = Song()
    for first, last, row in ((0, 1, 67), (4, 5, 64), (8, 11, 60), (16, 17, 67)):
        song.put_note(0, first, last, row)
    for step in (0, 4, 8, 12):
        song.put_note(1, step, step, 70, inst=129)  # a bass drum on the percussion channel
    song.put_note(2, 2, 3, 55, inst=40)
    song.put_note(3, 18, 39, 70, inst=48)  # a long last note, so that play lasts five seconds
    return song


def note_events(lines):
    """The note-ons and note-offs of the log as (ms, on?, channel, key)."""
    events = []
    for ms, data in lines:
        kind, channel = data[0] & 0xF0, data[0] & 0x0F
        if kind == 0x90 and data[2] > 0:
            events.append((ms, True, channel, data[1]))
        elif kind == 0x80 or (kind == 0x90 and data[2] == 0):
            events.append((ms, False, channel, data[1]))
    return events


def steps_of(events):
    """Groups events sent back to back into steps: [(ms of the step, set of (on?, ch, key))]."""
    steps = []
    for ms, on, channel, key in events:
        if steps and ms - steps[-1][0] < STEP_MS / 2:
            steps[-1][1].add((on, channel, key))
        else:
            steps.append((ms, {(on, channel, key)}))
    return steps


def expected_steps(song):
    by_step = {}
    for _track, channel, key, first, end, _program in song.played_notes():
        by_step.setdefault(first, set()).add((True, channel, key))
        by_step.setdefault(end, set()).add((False, channel, key))
    return sorted(by_step.items())


def cursor_column(app):
    """The view column of the play cursor on a screenshot, or None: a hatched cursor has a green
    edge down the board, a blended one tints the white cells of its column."""
    board = app.board
    shot = app.screenshot()
    ys = range(board.top, board.top + board.height, 7)
    for column in range(board.columns):
        x = board.left + 16 * column
        if all(shot.pixel(x, y) == (0, 255, 0) for y in ys):
            return column
        tinted = [shot.pixel(x + 8, y) for y in ys]
        if sum(p == (155, 255, 155) for p in tinted) > len(tinted) // 3:
            return column
    return None


def audio_envelope(path, window_ms=10):
    """The peak amplitude of each window of the rendered audio, 0 to 32767."""
    with wave.open(path) as w:
        check(w.getsampwidth() == 2, "expected 16-bit audio")
        rate, channels = w.getframerate(), w.getnchannels()
        frames = w.readframes(w.getnframes())
    samples = memoryview(frames).cast("h")
    size = rate * window_ms // 1000 * channels
    return [max(abs(min(samples[i:i + size])), max(samples[i:i + size]))
            for i in range(0, len(samples) - size + 1, size)]


def play(app, workdir):
    song = the_song()
    expected = expected_steps(song)

    start = len(app.midi_lines())
    app.click_control("PlayAndStop_0")
    seen = wait_for(lambda: cursor_column(app) is not None, "the play cursor")
    print("cursor seen in column %d" % seen)
    last_offs = {(False, ch, key) for _t, ch, key, _f, end, _p in song.played_notes()
                 if end == expected[-1][0]}

    def all_sent():
        steps = steps_of(note_events(app.midi_lines()[start:]))
        return steps if len(steps) >= len(expected) and last_offs <= steps[-1][1] else None
    played = wait_for(all_sent, "the whole song to be played")
    wait_for(lambda: cursor_column(app) is None, "the board to be redrawn after play")

    check(len(played) == len(expected), "%d steps sent notes, expected %d"
          % (len(played), len(expected)))
    t0 = played[0][0]
    deviations = []
    for (ms, messages), (step, wanted) in zip(played, expected):
        check(messages == wanted, "step %d sent %r, expected %r" % (step, messages, wanted))
        check(round((ms - t0) / STEP_MS) == step, "step %d sent at %.1f ms" % (step, ms - t0))
    for (ms_a, _), (ms_b, _), (step_a, _), (step_b, _) in zip(played, played[1:], expected,
                                                              expected[1:]):
        deviations.append(abs(ms_b - ms_a - STEP_MS * (step_b - step_a)))
    print("step timing deviation ms: median %.2f, max %.2f"
          % (statistics.median(deviations), max(deviations)))
    check(statistics.median(deviations) < 5, "steps are not %d ms apart" % STEP_MS)

    # A second play, ended with Stop as soon as it sounds: every note it started is ended.
    start = len(app.midi_lines())
    app.click_control("PlayAndStop_0")
    app.wait_for_midi([0x90, 60, 127], after=start, what="the second play")
    app.click_control("PlayAndStop_1")

    def ended():
        events = note_events(app.midi_lines()[start:])
        sounding = set()
        for _ms, on, channel, key in events:
            (sounding.add if on else sounding.discard)((channel, key))
        return events if not sounding else None
    stopped = wait_for(ended, "every note of the stopped play to be ended")
    check(sum(on for _ms, on, _c, _k in stopped) < sum(len(m) for _s, m in expected),
          "Stop did not end the play early")
    wait_for(lambda: cursor_column(app) is None, "the board to be redrawn after Stop")
    app.quit_with_f4()

    # The rendering: silent until the first note, sounding wherever a note is held.
    envelope = audio_envelope(app.audio_file)
    onset = next((i for i, peak in enumerate(envelope) if peak > 300), None)
    check(onset is not None, "the rendered audio is silent")
    check(max(envelope[:max(0, onset - 5)], default=0) < 30, "sound before the first note")
    for _track, channel, key, first, end, _program in song.played_notes():
        window = envelope[onset + (first * STEP_MS + 30) // 10:onset + (end * STEP_MS) // 10]
        check(window and min(window) > 100,
              "silence while channel %d key %d plays from step %d" % (channel, key, first))


if __name__ == "__main__":
    run_scenario(play, opening_song(the_song))
