"""The song as the tests expect it: the grids, the exact project file text, and the notes the
program should play and export. Written from the file formats' rules, independently of the
program's own code."""

TRACKS, STEPS = 8, 1001
EMPTY = -1


class Song:
    def __init__(self, tempo=120):
        self.notes = [[EMPTY] * STEPS for _ in range(TRACKS)]
        self.insts = [[0] * STEPS for _ in range(TRACKS)]
        self.track_inst = [0] * TRACKS
        self.tempo = tempo

    def copy(self):
        other = Song(self.tempo)
        other.notes = [list(t) for t in self.notes]
        other.insts = [list(t) for t in self.insts]
        other.track_inst = list(self.track_inst)
        return other

    def put_note(self, track, first, last, row, inst=0):
        """A note on `row` from step `first` through step `last`, as drawing it writes it."""
        self.notes[track][first] = row
        self.insts[track][first] = inst
        for s in range(first + 1, last + 1):
            self.notes[track][s] = 1000 + row
            self.insts[track][s] = inst
        self._repair(track, last + 1)

    def _repair(self, track, step):
        if step <= 1000 and self.notes[track][step] >= 1000:
            self.notes[track][step] -= 1000

    # --- Column operations on every track (none hidden)

    def cut(self, first, last):
        """Cuts steps first..last; returns the clipboard (notes, insts) per track."""
        n = last - first + 1
        clip = ([t[first:last + 1] for t in self.notes], [t[first:last + 1] for t in self.insts])
        for t in range(TRACKS):
            if clip[0][t][0] >= 1000:
                clip[0][t][0] -= 1000
            self.notes[t][first:1001 - n] = self.notes[t][first + n:]
            self.insts[t][first:1001 - n] = self.insts[t][first + n:]
            self.notes[t][1001 - n:] = [EMPTY] * n
            self.insts[t][1001 - n:] = [0] * n
            self._repair(t, first)
        return clip

    def paste_insert(self, clip, at):
        n = len(clip[0][0])
        for t in range(TRACKS):
            self.notes[t][at:] = (clip[0][t] + self.notes[t][at:])[:1001 - at]
            self.insts[t][at:] = (clip[1][t] + self.insts[t][at:])[:1001 - at]
            self._repair(t, at + n)

    def transpose(self, up):
        """Every note one row up (a semitone higher) or down, wrapping at the grid's edges."""
        d = -1 if up else 1
        wrap = {-1: 127, 128: 0, 999: 1127, 1128: 1000}
        for t in range(TRACKS):
            for s in range(STEPS):
                if self.notes[t][s] >= 0:
                    v = self.notes[t][s] + d
                    self.notes[t][s] = wrap.get(v, v)

    # --- Files

    def mia_bytes(self):
        lines = []
        for t in range(TRACKS):
            last = max([s for s in range(STEPS) if self.notes[t][s] >= 0], default=0)
            lines.append(",".join(str(v) for v in self.notes[t][:last + 1]))
            lines.append(",".join(str(v) for v in self.insts[t][:last + 1]))
        lines.append(" %d " % self.tempo)
        lines.append(",".join(str(v) for v in self.track_inst))
        return "".join(line + "\r\n" for line in lines).encode("ascii")

    def song_end(self):
        return max([s for t in range(TRACKS) for s in range(STEPS) if self.notes[t][s] >= 0],
                   default=0)

    def played_notes(self):
        """Every note as (track, channel, key, first step, end step, program or None), the end
        step being the step of its note-off; sorted by start, then track."""
        notes = []
        for t in range(TRACKS):
            s = 0
            while s < STEPS:
                v = self.notes[t][s]
                if 0 <= v < 128:
                    e = s + 1
                    while e < STEPS and self.notes[t][e] >= 1000:
                        e += 1
                    inst = self.insts[t][s]
                    if inst >= 128:
                        notes.append((t, 9, inst - 93, s, e, None))
                    else:
                        notes.append((t, t, 127 - v, s, e, inst))
                    s = e
                else:
                    s += 1
        return sorted(notes, key=lambda n: (n[3], n[0]))

    def drawn_cells(self, first_step, last_step, edit_track=0):
        """The colour index the board shows at each cell of the view, as {(step, row): (track,
        full colour?)}: runs are drawn in the row of their first visible cell, the edit track
        last."""
        cells = {}
        order = [t for t in range(TRACKS) if t != edit_track] + [edit_track]
        for t in order:
            s = first_step
            while s <= last_step:
                v = self.notes[t][s]
                if v < 0:
                    s += 1
                    continue
                e = s
                while e < last_step and self.notes[t][e + 1] >= 1000:
                    e += 1
                for step in range(s, e + 1):
                    cells[(step, v % 1000)] = (t, t == edit_track)
                s = e + 1
        return cells
