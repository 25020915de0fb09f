#!/usr/bin/python3
"""Writes the small MIDI files that show the import's rules, each named after what it holds.
Run with Debian's Python (mido belongs to /usr/bin/python3): write_corpus.py [FOLDER]

Files written byte by byte hold what no MIDI library writes (stray system bytes, data bytes above
127); the others are written with mido."""
import os
import struct
import sys

import mido

FOLDER = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
Message, Meta = mido.Message, mido.MetaMessage


def quantity(value):
    groups = [value & 0x7F]
    value >>= 7
    while value:
        groups.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(groups))


def by_hand(name, division, chunks, fmt=1):
    """A file from chunks given as lists of (delta, event bytes)."""
    out = b"MThd" + struct.pack(">IHHH", 6, fmt, len(chunks), division)
    for events in chunks:
        data = b"".join(quantity(delta) + bytes(event) for delta, event in events)
        data += b"\x00\xff\x2f\x00"
        out += b"MTrk" + struct.pack(">I", len(data)) + data
    with open(os.path.join(FOLDER, name), "wb") as f:
        f.write(out)


def scale(channel, first_key, count, step_ticks, velocity=100):
    """(delta, bytes) events of a rising scale of sixteenths, one after the other."""
    events = []
    for i in range(count):
        key = first_key + [0, 2, 4, 5, 7, 9, 11][i % 7] + 12 * (i // 7)
        events.append((0, [0x90 | channel, key, velocity]))
        events.append((step_ticks, [0x80 | channel, key, 0]))
    return events


def stray_system_bytes():
    """A melody with the stray bytes of a live MIDI line among its events: system common messages
    with their data (F1 xx, F2 xx xx, F3 xx, F6) and real-time bytes (F8, FA, FB, FC, FE)."""
    melody = scale(0, 60, 8, 24)
    strays = [[0xF1, 0x10], [0xF2, 0x00, 0x01], [0xF3, 0x02], [0xF6], [0xF8], [0xFA], [0xFB],
              [0xFC], [0xFE]]
    events = [(0, [0xC0, 24])]
    for i, event in enumerate(melody):
        events.append(event)
        if i < len(strays):
            events.append((0, strays[i]))
    by_hand("stray-system-bytes.mid", 96, [[(0, [0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20])], events])


def real_time_byte_in_running_status():
    """A clock byte between a note-on and the note-off that follows in running status: the
    running status holds across it (a reader that takes the clock byte for a status refuses the
    note-off)."""
    events = [(0, [0x90, 60, 100]), (0, [0xF8]), (24, [60, 0]), (0, [62, 100]), (0, [0xFE]),
              (24, [62, 0])]
    by_hand("real-time-byte-in-running-status.mid", 96, [events], fmt=0)


def clipped_values():
    """A song whose controller values, one velocity and one pitch bend have their top bit set."""
    events = [(0, [0xB0, 7, 0xFF]), (0, [0xB0, 10, 0xC0]), (0, [0xC0, 0])]
    events += scale(0, 48, 6, 24)
    events += [(0, [0x90, 60, 0xC8]), (24, [0x80, 60, 0x00]), (0, [0xE0, 0x00, 0x90])]
    by_hand("clipped-values-above-127.mid", 96, [[(0, [0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20])],
                                                 events])


def song(division=96):
    return mido.MidiFile(type=1, ticks_per_beat=division)


def track(f, name=None, events=()):
    t = mido.MidiTrack()
    if name is not None:
        t.append(Meta("track_name", name=name))
    t.extend(events)
    f.tracks.append(t)
    return t


def notes(channel, keys, length, gap=0, program=None, velocity=90):
    """Messages of notes one after the other, each `length` ticks, `gap` ticks apart."""
    out = [] if program is None else [Message("program_change", channel=channel, program=program)]
    for i, key in enumerate(keys):
        out.append(Message("note_on", channel=channel, note=key, velocity=velocity,
                           time=gap if i else 0))
        out.append(Message("note_off", channel=channel, note=key, velocity=0, time=length))
    return out


def credit_chunks():
    """Twelve chunks of credits (a title, lyrics, a key signature) before and between three
    parts: they take no track."""
    f = song()
    track(f, "Conductor", [Meta("set_tempo", tempo=mido.bpm2tempo(100))])
    for i in range(10):
        track(f, f"Credits {i + 1}", [Meta("text", text="written by someone")])
    track(f, "Piano", notes(0, [60, 62, 64, 65, 67, 69, 71, 72] * 4, 24, program=0))
    track(f, "Lyrics", [Meta("lyrics", text="la", time=24), Meta("key_signature", key="C")])
    track(f, "Bass", notes(1, [36, 43] * 16, 24, program=33))
    track(f, "Drums", notes(9, [36, 42, 38, 42] * 8, 12, gap=12))
    f.save(os.path.join(FOLDER, "credit-chunks-before-and-between-parts.mid"))


def ten_parts():
    """Ten parts, each four notes in one of the first four bars: the ninth and the tenth own no
    track and fill the gaps of the others."""
    f = song()
    track(f, None, [Meta("set_tempo", tempo=mido.bpm2tempo(120))])
    for p in range(10):
        # part p plays four notes of two steps each in bar p % 4 + 1 and rests otherwise
        events = notes(p, [48 + p, 50 + p, 52 + p, 53 + p], 48, program=p * 8)
        events[1].time = (p % 4) * 384
        track(f, f"Part {p + 1}", events)
    f.save(os.path.join(FOLDER, "ten-parts.mid"))


def long_song():
    """A song of 120 bars of 3/4 at 111 BPM (the tempo set to 120 first and then to 111, both
    before the first note): longer than the board; import it from a later bar with --from-bar."""
    f = song(96)
    track(f, None, [Meta("set_tempo", tempo=mido.bpm2tempo(120)),
                    Meta("time_signature", numerator=3, denominator=4),
                    Meta("set_tempo", tempo=mido.bpm2tempo(111), time=48)])
    melody, bass = [], []
    for bar in range(120):
        keys = [72 + bar % 5, 74 + bar % 5, 76 + bar % 5]
        for i, key in enumerate(keys):
            melody.append(Message("note_on", channel=0, note=key, velocity=80,
                                  time=48 if bar == 0 and i == 0 else 0))
            melody.append(Message("note_off", channel=0, note=key, velocity=0, time=96))
        bass.append(Message("note_on", channel=1, note=36 + bar % 12, velocity=80,
                            time=48 if bar == 0 else 0))
        bass.append(Message("note_off", channel=1, note=36 + bar % 12, velocity=0, time=288))
    track(f, "Melody", melody)
    track(f, "Bass", bass)
    f.save(os.path.join(FOLDER, "long-song-in-3-4.mid"))


if __name__ == "__main__":
    stray_system_bytes()
    real_time_byte_in_running_status()
    clipped_values()
    credit_chunks()
    ten_parts()
    long_song()
