// ulvoran-data notes IN.notes OUT.mid: writes music written as notes
// (NotesScript.h) as a standard MIDI file.
#include "ToolCommand.h"

#include "NotesScript.h"
#include "platform/FileSystem.h"

#include <cstdio>

namespace ulv::tool {

namespace {

// Takes exactly an input and an output. The script is read as raw bytes up to 4 MiB (4 << 20 =
// 4,194,304). It is written out with the song's end tick, so rests at the end count. Returns 2 for
// usage errors and 1 for a read, script or write failure.
int RunNotes(const std::vector<std::string>& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: ulvoran-data notes IN.notes OUT.mid\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(args[0], bytes, size_t{4} << 20)) {
        std::fprintf(stderr, "ulvoran-data: cannot read %s\n", args[0].c_str());
        return 1;
    }
    NotesSong song;
    std::string error;
    if (!RunNotesScript(std::string(bytes.begin(), bytes.end()), song, error)) {
        std::fprintf(stderr, "ulvoran-data: %s: %s\n", args[0].c_str(), error.c_str());
        return 1;
    }
    return WriteOutput(args[1], EncodeMidi(song.tracks, NotesSong::kTicksPerQuarter, song.endTick)) ? 0 : 1;
}

const ToolCommand kNotes("notes", "notes IN.notes OUT.mid   write music written as notes as a MIDI file", RunNotes);

}  // namespace

}  // namespace ulv::tool
