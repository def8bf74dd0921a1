/*
 * Plays queued buffers of timed MIDI events into a synthesizer on the mixer's sample clock. The
 * player's calls change only queue and flag state under m_mutex. MixInto, run by the mixer's
 * render, does all the playing: it peeks at the front event with NextEvent, renders synthesizer
 * audio up to the frame where that event is due, then advances the read position and hands the
 * event to Dispatch. Time is kept in integer units in which both a tick and an output frame are
 * whole numbers, so rounding never builds up. Open must come first, and most calls return
 * kStreamNotOpen until it has.
 */
#include "audio/MidiStream.h"

#include <algorithm>

namespace ulv {

namespace {

// Reads a little-endian 32-bit word, the byte order in which the player's PutWord stores event
// words.
uint32_t Word(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Bytes an event takes in a buffer: three words, plus a long message's data
// padded to whole words.
uint32_t EventSize(uint32_t event)
{
    // Example: a long message of 5 bytes takes 12 + ((5 + 3) & ~3) = 12 + 8 = 20 bytes.
    if (event & kMevtLongMsg) return 12 + (((event & 0xFFFFFF) + 3) & ~3u);
    return 12;
}

}  // namespace

const char* MidiStreamErrorText(int code)
{
    switch (code) {
    case kStreamOk: return "no error";
    case kStreamNotOpen: return "the stream is not open";
    case kStreamNotPrepared: return "the buffer is not prepared";
    case kStreamStillPlaying: return "the buffer is still queued";
    case kStreamInvalid: return "invalid parameter";
    case kStreamAllocated: return "the stream is already open";
    default: return "unknown error";
    }
}

// m_mixer doubles as the open flag, so a second Open fails with kStreamAllocated. All state is
// reset under the lock before AddSource, so the first render finds a paused, empty stream, and
// m_reset makes it reset the synthesizer.
int cMidiStream::Open(cMixer& mixer, MidiSynth& synth, Notify notify)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_mixer) return kStreamAllocated;
        m_mixer = &mixer;
        m_synth = &synth;
        m_notify = std::move(notify);
        m_rate = mixer.Rate();
        m_queue.clear();
        m_readPos = 0;
        m_playing = false;
        m_reset = true;
        m_division = 96;
        m_tempo = 500000;
        m_elapsed = 0;
        m_frame = 0;
        UpdateRates();
    }
    mixer.AddSource(this);
    return kStreamOk;
}

// Example at 44100 Hz with division 96 and tempo 500000: a tick is 22,050,000,000 units and a
// frame 96,000,000, so a tick lasts 229.6875 frames. With SMPTE 25 fps and 40 ticks per frame, a
// tick is 44100 units and a frame 1000, so a tick lasts 44.1 frames.
void cMidiStream::UpdateRates()
{
    if (m_division & 0x8000) {
        // The high byte holds the frame rate negated as a signed byte: 0xE7 is -25, which gives 25
        // fps.
        int fps = -static_cast<int8_t>(m_division >> 8);
        unsigned tpf = m_division & 0xFF;
        // Ticks per second = num / den.
        uint64_t num = fps == 29 ? 30000ull * tpf : static_cast<uint64_t>(fps) * tpf;
        uint64_t den = fps == 29 ? 1001 : 1;
        m_unitsPerTick = static_cast<unsigned __int128>(m_rate) * den;
        m_unitsPerFrame = num ? num : 1;
    } else {
        m_unitsPerTick = static_cast<unsigned __int128>(m_rate) * m_tempo;
        m_unitsPerFrame = 1000000ull * (m_division ? m_division : 1);
    }
}

int cMidiStream::SetTimeDivision(uint16_t division)
{
    std::lock_guard lock(m_mutex);
    if (!m_mixer) return kStreamNotOpen;
    // A zero division is refused. Stop keeps whatever division was set, so it lasts until the next
    // SetTimeDivision.
    if (division == 0) return kStreamInvalid;
    m_division = division;
    UpdateRates();
    return kStreamOk;
}

int cMidiStream::Prepare(MidiStreamBuffer& buf)
{
    std::lock_guard lock(m_mutex);
    if (!m_mixer) return kStreamNotOpen;
    // Prepare only checks that the recorded length fits the data, then marks the buffer.
    if (buf.bytesRecorded > buf.data.size()) return kStreamInvalid;
    buf.prepared = true;
    return kStreamOk;
}

int cMidiStream::Unprepare(MidiStreamBuffer& buf)
{
    std::lock_guard lock(m_mutex);
    // Needs no open stream, so Destroy can unprepare after Reset has returned every buffer.
    if (buf.inQueue) return kStreamStillPlaying;
    buf.prepared = false;
    return kStreamOk;
}

int cMidiStream::Out(MidiStreamBuffer& buf)
{
    std::lock_guard lock(m_mutex);
    if (!m_mixer) return kStreamNotOpen;
    if (!buf.prepared) return kStreamNotPrepared;
    if (buf.inQueue) return kStreamStillPlaying;
    // The length is checked again because the caller may change bytesRecorded after Prepare.
    if (buf.bytesRecorded > buf.data.size()) return kStreamInvalid;
    buf.inQueue = true;
    buf.done = false;
    m_queue.push_back(&buf);
    return kStreamOk;
}

int cMidiStream::Restart()
{
    std::lock_guard lock(m_mutex);
    if (!m_mixer) return kStreamNotOpen;
    m_playing = true;
    return kStreamOk;
}

int cMidiStream::Pause()
{
    std::lock_guard lock(m_mutex);
    if (!m_mixer) return kStreamNotOpen;
    // Silence is requested only when the stream was playing, so a repeated Pause sends no second
    // round of note-offs.
    if (m_playing) m_silence = true;
    m_playing = false;
    return kStreamOk;
}

// Callers hold the lock. Each queued buffer is marked done and out of the queue. The read position
// and elapsed time are reset because the next queued buffer starts from its first event.
void cMidiStream::ReturnBuffers()
{
    for (MidiStreamBuffer* b : m_queue) {
        b->inQueue = false;
        b->done = true;
    }
    m_queue.clear();
    m_readPos = 0;
    m_elapsed = 0;
}

int cMidiStream::Stop()
{
    std::lock_guard lock(m_mutex);
    if (!m_mixer) return kStreamNotOpen;
    ReturnBuffers();
    m_playing = false;
    m_silence = true;
    // Stop restores the default tempo but keeps the division.
    m_tempo = 500000;
    UpdateRates();
    return kStreamOk;
}

int cMidiStream::Reset()
{
    std::lock_guard lock(m_mutex);
    if (!m_mixer) return kStreamNotOpen;
    ReturnBuffers();
    m_playing = false;
    // m_reset makes the next render reset the synthesizer, and that reset also clears any pending
    // silence request.
    m_reset = true;
    return kStreamOk;
}

// The stream lock is dropped before RemoveSource: a render holds the mixer lock and then takes
// this stream's lock, so taking them in the opposite order could deadlock.
int cMidiStream::Close()
{
    cMixer* mixer = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (!m_mixer) return kStreamNotOpen;
        ReturnBuffers();
        m_playing = false;
        mixer = m_mixer;
    }
    // Taking the mixer's lock waits for a render that is using the stream.
    mixer->RemoveSource(this);
    std::lock_guard lock(m_mutex);
    m_mixer = nullptr;
    m_synth = nullptr;
    m_notify = nullptr;
    return kStreamOk;
}

bool cMidiStream::IsOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_mixer != nullptr;
}

bool cMidiStream::InQueue(const MidiStreamBuffer& buf) const
{
    std::lock_guard lock(m_mutex);
    return buf.inQueue;
}

bool cMidiStream::Playing() const
{
    std::lock_guard lock(m_mutex);
    return m_playing;
}

uint64_t cMidiStream::Frame() const
{
    std::lock_guard lock(m_mutex);
    return m_frame;
}

// NextEvent only peeks and never advances m_readPos; MixInto advances it once the event is due, so
// until then the same event comes back on each call. A front buffer with fewer than 12 bytes left,
// or whose long event runs past bytesRecorded, is returned as done and the next buffer is tried.
bool cMidiStream::NextEvent(uint32_t& delta, uint32_t& event, const uint8_t*& longData, MidiStreamBuffer*& buf,
                            uint32_t& offset, bool& lastInBuffer)
{
    while (!m_queue.empty()) {
        buf = m_queue.front();
        uint32_t size = 0;
        if (m_readPos + 12 <= buf->bytesRecorded) {
            const uint8_t* p = buf->data.data() + m_readPos;
            delta = Word(p);
            event = Word(p + 8);
            size = EventSize(event);
        }
        // The subtraction cannot wrap, because a nonzero size means m_readPos + 12 <=
        // bytesRecorded.
        if (size == 0 || size > buf->bytesRecorded - m_readPos) {
            // An empty or cut-off buffer ends here.
            buf->inQueue = false;
            buf->done = true;
            m_queue.erase(m_queue.begin());
            m_readPos = 0;
            continue;
        }
        offset = m_readPos;
        longData = buf->data.data() + m_readPos + 12;
        // An event that ends exactly at bytesRecorded is the last one, and its buffer is returned
        // when it plays.
        lastInBuffer = m_readPos + size >= buf->bytesRecorded;
        return true;
    }
    return false;
}

void cMidiStream::Dispatch(uint32_t event, const uint8_t* longData, MidiStreamBuffer* buf, uint32_t offset,
                           uint64_t frame)
{
    // The mask keeps the long-message bit but drops the callback bit, so flagged events still
    // match their kind.
    uint32_t kind = event & kMevtKindMask;
    if (kind == kMevtShortMsg) {
        uint8_t status = static_cast<uint8_t>(event);
        // Only channel messages reach the synthesizer; system bytes in a
        // short event are markers of the player.
        if (status >= 0x80 && status < 0xF0)
            m_synth->ShortMessage(status, static_cast<uint8_t>(event >> 8), static_cast<uint8_t>(event >> 16));
    } else if (kind == kMevtTempo) {
        uint32_t tempo = event & 0xFFFFFF;
        // A zero tempo is ignored, which keeps ticks from lasting zero units.
        if (tempo != 0) {
            m_tempo = tempo;
            UpdateRates();
        }
    } else if (kind == kMevtLongMsg) {
        uint32_t len = event & 0xFFFFFF;
        // Only a long message of at least two bytes that begins with 0xF0 goes to the synthesizer;
        // an 0xF7 escape is dropped, although its callback still fires.
        if (len >= 2 && longData[0] == 0xF0) m_synth->SysEx({longData, len});
    }
    // m_notify runs on the audio thread with the stream lock held.
    if ((event & kMevtCallback) && m_notify) {
        buf->offset = offset;
        m_notify(MidiStreamNotice{buf, offset, event, frame});
    }
}

// The order matters: a pending reset first, then note release, then events interleaved with
// synthesizer output so each event lands on its exact frame.
void cMidiStream::MixInto(float* stereo, int frames)
{
    std::lock_guard lock(m_mutex);
    if (!m_synth) return;
    if (m_reset) {
        m_synth->Reset();
        m_reset = false;
        m_silence = false;
    }
    if (m_silence) {
        // Sends controller 123, All Notes Off, on each of the 16 channels.
        for (uint8_t ch = 0; ch < 16; ++ch) m_synth->ShortMessage(static_cast<uint8_t>(0xB0 | ch), 123, 0);
        m_silence = false;
    }
    int pos = 0;
    while (pos < frames) {
        uint32_t delta = 0, event = 0, offset = 0;
        const uint8_t* longData = nullptr;
        MidiStreamBuffer* buf = nullptr;
        bool last = false;
        // While nothing is queued the song waits: its clock stands still.
        if (!m_playing || !NextEvent(delta, event, longData, buf, offset, last)) {
            m_synth->MixInto(stereo + 2 * pos, frames - pos);
            m_frame += static_cast<uint64_t>(frames - pos);
            return;
        }
        // Example with the rates above: an event 1 tick after the previous one is due after
        // 22,050,000,000 units.
        unsigned __int128 due = static_cast<unsigned __int128>(delta) * m_unitsPerTick;
        if (m_elapsed >= due) {
            // Only the due amount is subtracted, so overshoot carries into the next event's wait
            // and timing never drifts.
            m_elapsed -= due;
            // The read position moves before Dispatch, so a callback sees the stream already past
            // this event.
            m_readPos += EventSize(event);
            if (last) {
                // The buffer is returned before its last event reports, so
                // the player may refill it from the callback.
                buf->inQueue = false;
                buf->done = true;
                m_queue.erase(m_queue.begin());
                m_readPos = 0;
            }
            Dispatch(event, longData, buf, offset, m_frame);
            continue;
        }
        // Rounds up to whole frames: 22,050,000,000 units at 96,000,000 per frame need 230 frames
        // (229.6875 rounded up). The 30,000,000 extra units reach the next event through the
        // subtraction above.
        unsigned __int128 need = (due - m_elapsed + m_unitsPerFrame - 1) / m_unitsPerFrame;
        // Capped at the frames left in this block; the next render continues the wait.
        int n = need < static_cast<unsigned __int128>(frames - pos) ? static_cast<int>(need) : frames - pos;
        m_synth->MixInto(stereo + 2 * pos, n);
        m_elapsed += static_cast<unsigned __int128>(n) * m_unitsPerFrame;
        m_frame += static_cast<uint64_t>(n);
        pos += n;
    }
}

}  // namespace ulv
