// Music written as notes, turned into the tracks of a MIDI file. Lines
// whose first word is a command set up the current track; every other line
// holds notes:
//
//   tempo BPM                     the song's tempo (quarter notes per minute)
//   track NAME                    starts a track (its own time from 0)
//   channel N   program N   volume N   pan N   velocity N
//   repeat N ... endrepeat        the lines between played N times
//
// A note is a pitch and a length: "c4/8" (C of octave 4, middle C, an
// eighth), "f#3/4." (dotted quarter), "bb2/2", "n36/16" (MIDI note 36, for
// drums), "r/4" (a rest), "c4+e4+g4/2" (a chord). Lengths are 1, 2, 4, 8,
// 16 or 32, a dot adds half. "|" marks bars and is skipped; '#' followed by
// a space starts a comment.
#pragma once

#include "MediaWriters.h"

#include <string>

namespace ulv::tool {

struct NotesSong {
    static constexpr int kTicksPerQuarter = 480;
    std::vector<MidiTrack> tracks;  // track 0 carries the tempo
    uint32_t endTick = 0;           // the end of the longest track
};

// Runs a script. On failure `error` names the line and the fault.
bool RunNotesScript(const std::string& text, NotesSong& out, std::string& error);

}  // namespace ulv::tool
