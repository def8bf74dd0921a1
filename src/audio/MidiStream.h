// A small MIDI stream output of our own, the stand-in for a system MIDI
// stream device: the player queues buffers of timed events (three 32-bit
// words each: delta ticks, stream id, event), the stream plays them on the
// mixer's sample clock into a synthesizer, and events flagged for a
// callback are reported with their buffer and offset. The sequencer runs on
// the audio thread inside the mixer's render; every other call comes from
// the player's threads and takes the stream's lock.
#pragma once

#include "audio/Mixer.h"
#include "platform/MidiSynth.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace ulv {

// The event word: its top byte is the kind plus flags, the low 24 bits the
// message, the tempo or the length of a long message.
constexpr uint32_t kMevtShortMsg = 0x00000000;
constexpr uint32_t kMevtTempo = 0x01000000;
constexpr uint32_t kMevtNop = 0x02000000;
constexpr uint32_t kMevtLongMsg = 0x80000000;
constexpr uint32_t kMevtCallback = 0x40000000;
constexpr uint32_t kMevtKindMask = 0xBF000000;  // the kind without the callback flag

// A buffer of stream events and its header state.
struct MidiStreamBuffer {
    std::vector<uint8_t> data;  // capacity: the buffer's length
    uint32_t bytesRecorded = 0;
    uint32_t offset = 0;  // the event that raised the last callback
    bool prepared = false;
    bool inQueue = false;
    bool done = false;
};

// A callback event: `buffer` played the event word `event` at `offset`, at
// stream frame `frame` (frames rendered since the stream was opened).
struct MidiStreamNotice {
    MidiStreamBuffer* buffer = nullptr;
    uint32_t offset = 0;
    uint32_t event = 0;
    uint64_t frame = 0;
};

enum MidiStreamError : int {
    kStreamOk = 0,
    kStreamNotOpen = 1,
    kStreamNotPrepared = 2,
    kStreamStillPlaying = 3,
    kStreamInvalid = 4,
    kStreamAllocated = 5,
};
const char* MidiStreamErrorText(int code);

class cMidiStream final : public MixerSource {
public:
    // Called on the audio thread for each callback event; it must only hand
    // the notice on (the stream's lock is held).
    using Notify = std::function<void(const MidiStreamNotice&)>;

    cMidiStream() = default;
    ~cMidiStream() override { Close(); }
    cMidiStream(const cMidiStream&) = delete;
    cMidiStream& operator=(const cMidiStream&) = delete;

    // Opens the stream, paused, with the default tempo of 500,000 us per
    // quarter note.
    int Open(cMixer& mixer, MidiSynth& synth, Notify notify);
    int SetTimeDivision(uint16_t division);
    int Prepare(MidiStreamBuffer& buf);
    int Unprepare(MidiStreamBuffer& buf);
    // Queues a prepared buffer behind the others.
    int Out(MidiStreamBuffer& buf);
    int Restart();
    // Pauses at the current position; sounding notes are released.
    int Pause();
    // Back to the start: queued buffers are returned as done, the tempo is
    // the default again, notes are released; the stream stays paused.
    int Stop();
    // Returns every buffer and silences the synthesizer.
    int Reset();
    // Ends the stream; returns when no render uses it.
    int Close();

    bool IsOpen() const;
    // True while the buffer waits in the queue or plays.
    bool InQueue(const MidiStreamBuffer& buf) const;
    bool Playing() const;
    uint64_t Frame() const;

    void MixInto(float* stereo, int frames) override;

private:
    void UpdateRates();
    void ReturnBuffers();
    // Plays the next event; false when none is queued.
    bool NextEvent(uint32_t& delta, uint32_t& event, const uint8_t*& longData, MidiStreamBuffer*& buf,
                   uint32_t& offset, bool& lastInBuffer);
    void Dispatch(uint32_t event, const uint8_t* longData, MidiStreamBuffer* buf, uint32_t offset,
                  uint64_t frame);

    mutable std::mutex m_mutex;
    cMixer* m_mixer = nullptr;
    MidiSynth* m_synth = nullptr;
    Notify m_notify;
    std::vector<MidiStreamBuffer*> m_queue;
    uint32_t m_readPos = 0;  // in the front buffer
    bool m_playing = false;
    bool m_silence = false;  // notes to release at the next render
    bool m_reset = false;    // controllers to reset at the next render
    uint16_t m_division = 96;
    uint32_t m_tempo = 500000;
    // Time: a tick is m_unitsPerTick units, a frame m_unitsPerFrame units.
    unsigned __int128 m_unitsPerTick = 0;
    unsigned __int128 m_unitsPerFrame = 1;
    unsigned __int128 m_elapsed = 0;  // units since the last event played
    uint64_t m_frame = 0;
    int m_rate = 44100;
};

}  // namespace ulv
