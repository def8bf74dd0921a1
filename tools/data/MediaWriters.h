// Our own writers for the media files of a game: 8-bit Windows bitmaps on a
// shared palette and standard MIDI files (16-bit PCM wave files come from
// the player's own EncodeWave16). The tools that make the demo game's
// pictures, sounds and music build their data in memory and hand it to these.
#pragma once

#include "gfx/Surface.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ulv::tool {

using Palette = std::array<PalEntry, 256>;

// An 8-bit picture: one palette number per pixel, top row first.
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    IndexedPicture() = default;
    IndexedPicture(int w, int h, uint8_t fill = 0) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    void Set(int x, int y, uint8_t c)
    {
        if (Inside(x, y)) pixels[size_t(y) * size_t(width) + size_t(x)] = c;
    }
    uint8_t At(int x, int y) const { return Inside(x, y) ? pixels[size_t(y) * size_t(width) + size_t(x)] : 0; }
};

// The bytes of an uncompressed 8-bit bitmap (rows bottom-up, padded to four
// bytes, 256-entry colour table).
std::vector<uint8_t> EncodeBmp8(const IndexedPicture& picture, const Palette& palette);

// One event of a MIDI track at an absolute tick: the status byte and its
// data bytes (meta events use status 0xFF with the type as first data byte).
struct MidiEvent {
    uint32_t tick = 0;
    std::vector<uint8_t> bytes;
};
using MidiTrack = std::vector<MidiEvent>;

// A format-1 standard MIDI file; each track is sorted by tick (stable, so
// events of one tick keep their order) and closed with an end-of-track at
// its last event or at endTick, whichever is later (so a song that ends in
// rests keeps its length when it loops).
std::vector<uint8_t> EncodeMidi(const std::vector<MidiTrack>& tracks, int ticksPerQuarter, uint32_t endTick = 0);

// Writes bytes to a file (atomically); prints the failure and gives false.
bool WriteOutput(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace ulv::tool
