/*
 * Turns a loaded song into stream buffers and drives cMidiStream through its lifetime. Open starts
 * the callback thread, opens the stream and fills the first of two buffers. Fill converts format-0
 * events from m_pos into the buffer that m_next names, and the last event of a full buffer carries
 * the callback flag. The stream's notify function only queues notices. CallbackThread takes them
 * off the queue, and OnNotice, under m_mutex, refills the next buffer or, on the end-of-track
 * event, stops and, for a looping song, starts again.
 */
#include "audio/MidiStreamPlayer.h"

#include "core/Report.h"
#include "platform/FileSystem.h"

namespace ulv {

namespace {

// The end-of-track marker has status byte 0xFF, so Dispatch never sends it to the synthesizer. Its
// callback flag makes it report, and OnNotice recognises it by comparing the whole word.
constexpr uint32_t kEndOfTrackEvent = kMevtShortMsg | kMevtCallback | 0x002FFF;

void PutWord(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t GetWord(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

cMidiStreamPlayer::cMidiStreamPlayer(std::string name) : m_name(std::move(name)) {}

cMidiStreamPlayer::~cMidiStreamPlayer()
{
    Destroy();
}

bool cMidiStreamPlayer::Load(const std::string& path)
{
    std::vector<uint8_t> bytes;
    // Files are read only up to a limit of 64 MiB (64 << 20 bytes).
    if (!ReadWholeFile(path, bytes, size_t{64} << 20)) {
        m_loadError = Format("Midi %s Create ファイルが開けません", m_name.c_str());
        ReportTrace("%s", m_loadError.c_str());
        return false;
    }
    return LoadBytes(bytes);
}

bool cMidiStreamPlayer::LoadBytes(std::span<const uint8_t> bytes)
{
    MidiLoadResult r = ParseMidi(bytes, m_name, m_song);
    if (!r.ok) {
        m_loadError = r.message;
        ReportTrace("%s", r.message.c_str());
        // A failed load clears m_loaded, so Open refuses until a later load succeeds.
        m_loaded = false;
        return false;
    }
    m_loaded = true;
    m_loadError.clear();
    return true;
}

bool cMidiStreamPlayer::Open(cMixer& mixer, MidiSynth& synth)
{
    // Open refuses without a song or when already open.
    if (!m_loaded || m_open) return false;
    for (MidiStreamBuffer& b : m_buffers) b.data.assign(kBufferBytes, 0);
    m_quit = false;
    // The callback thread starts before the stream opens, so a notice always has a consumer. The
    // notify lambda only queues the notice, because it runs on the audio thread under the stream
    // lock.
    m_thread = std::thread([this] { CallbackThread(); });
    int rc = m_stream.Open(mixer, synth, [this](const MidiStreamNotice& n) {
        std::lock_guard lock(m_queueMutex);
        m_queue.push_back(n);
        m_queueCv.notify_one();
    });
    std::lock_guard lock(m_mutex);
    if (rc != kStreamOk) {
        ReportTrace("Midi %s Open %s", m_name.c_str(), MidiStreamErrorText(rc));
        return false;
    }
    m_open = true;
    rc = m_stream.SetTimeDivision(m_song.division);
    if (rc != kStreamOk) {
        ReportTrace("Midi %s Property %s", m_name.c_str(), MidiStreamErrorText(rc));
        return false;
    }
    m_pos = kSmf0EventStart;
    m_carry = 0;
    m_next = 0;
    m_state = kStopped;
    // The first buffer is queued now, so Start can play at once.
    Fill();
    return true;
}

// Converts events from the read position into the next buffer until it is
// full or the song ends.
void cMidiStreamPlayer::Fill()
{
    const std::vector<uint8_t>& smf = m_song.smf0;
    if (m_pos >= smf.size()) return;
    MidiStreamBuffer& buf = m_buffers[static_cast<size_t>(m_next)];
    // The buffer is still queued, so there is nothing to fill; the notice from its last event will
    // call Fill again.
    if (m_stream.InQueue(buf)) return;

    uint8_t* out = buf.data.data();
    const uint32_t capacity = static_cast<uint32_t>(buf.data.size());
    uint32_t used = 0;
    int64_t lastEvent = -1;
    bool full = false;
    while (m_pos < smf.size()) {
        size_t at = m_pos;
        uint8_t running = 0;
        SmfEvent ev;
        // An event that cannot be read ends the conversion as if the song were over.
        if (!ReadSmfEvent(smf, m_pos, smf.size(), running, ev)) {
            m_pos = smf.size();
            break;
        }
        // Skipped events pass their time on: a skipped meta event at delta 10 followed by a note
        // at delta 5 gives the note delta 15.
        uint64_t delta64 = static_cast<uint64_t>(ev.delta) + m_carry;
        uint32_t delta = delta64 > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(delta64);
        uint32_t event = 0;
        uint32_t size = 12;
        bool isLong = false;
        if (ev.status == 0xFF) {
            if (ev.metaType == 0x51 && ev.data.size() == 3) {
                // The tempo meta event's three bytes are microseconds per quarter note,
                // big-endian, and go straight into the 24-bit field.
                event = kMevtTempo | static_cast<uint32_t>(ev.data[0] << 16 | ev.data[1] << 8 | ev.data[2]);
            } else if (ev.metaType == 0x2F) {
                event = kEndOfTrackEvent;
            } else {
                // Other meta events are not sent, but their time passes.
                m_carry = delta;
                continue;
            }
        } else if (ev.status == 0xF0 || ev.status == 0xF7) {
            // An 0xF0 message gets its status byte put back in front of its data, and an 0xF7
            // escape is sent as is. Example: 5 data bytes after 0xF0 make len 6 and take 12 + 8 =
            // 20 bytes.
            uint64_t len = ev.data.size() + (ev.status == 0xF0 ? 1 : 0);
            uint64_t bytes = 12 + ((len + 3) & ~uint64_t{3});
            if (bytes > capacity || len > 0xFFFFFF) {
                // A message larger than a whole buffer could never be sent.
                m_carry = delta;
                continue;
            }
            event = kMevtLongMsg | static_cast<uint32_t>(len);
            size = static_cast<uint32_t>(bytes);
            isLong = true;
        } else {
            uint32_t d1 = ev.data.size() > 0 ? ev.data[0] : 0;
            uint32_t d2 = ev.data.size() > 1 ? ev.data[1] : 0;
            event = kMevtShortMsg | ev.status | d1 << 8 | d2 << 16;
        }
        if (size > capacity - used) {
            // An event that does not fit is read again at the start of the next buffer.
            m_pos = at;
            full = true;
            break;
        }
        uint8_t* p = out + used;
        PutWord(p, delta);
        PutWord(p + 4, 0);
        PutWord(p + 8, event);
        if (isLong) {
            uint8_t* d = p + 12;
            std::fill(d, p + size, uint8_t{0});
            if (ev.status == 0xF0) *d++ = 0xF0;
            std::copy(ev.data.begin(), ev.data.end(), d);
        }
        m_carry = 0;
        // lastEvent is the byte offset of the last event written, used to set its callback flag.
        lastEvent = used;
        used += size;
    }
    if (lastEvent < 0) return;
    // Only a buffer that filled up is flagged here. A buffer that ends with the song gets no extra
    // flag; a converted end-of-track event carries its own.
    if (full) {
        uint8_t* w = out + lastEvent + 8;
        PutWord(w, GetWord(w) | kMevtCallback);
    }
    buf.bytesRecorded = used;
    int rc = m_stream.Prepare(buf);
    if (rc != kStreamOk) {
        ReportTrace("Midi %s Prepare %s", m_name.c_str(), MidiStreamErrorText(rc));
        return;
    }
    rc = m_stream.Out(buf);
    if (rc != kStreamOk) {
        ReportTrace("Midi %s Out %s", m_name.c_str(), MidiStreamErrorText(rc));
        return;
    }
    // The next buffer is switched only after a successful Out, so after a failure the same buffer
    // is filled again.
    m_next ^= 1;
}

void cMidiStreamPlayer::StartLocked(bool loop)
{
    // The loop setting is updated even when the song is already playing.
    m_loop = loop;
    if (m_state == kPlaying) return;
    int rc = m_stream.Restart();
    if (rc != kStreamOk) {
        ReportTrace("Midi %s Restart %s", m_name.c_str(), MidiStreamErrorText(rc));
        return;
    }
    bool wasPaused = m_state == kPaused;
    m_state = kPlaying;
    // Resuming from a pause needs no filling, because both buffers are still queued. From a stop,
    // the first buffer is already queued, so this queues the second.
    if (!wasPaused && m_pos < m_song.smf0.size()) Fill();
}

void cMidiStreamPlayer::StopLocked()
{
    // Stream Stop returns every buffer. The player then rewinds and queues the first buffer again,
    // so the next Start plays at once.
    int rc = m_stream.Stop();
    if (rc != kStreamOk) ReportTrace("Midi %s Stop %s", m_name.c_str(), MidiStreamErrorText(rc));
    m_state = kStopped;
    m_pos = kSmf0EventStart;
    m_carry = 0;
    m_next = 0;
    Fill();
}

void cMidiStreamPlayer::Start(bool loop)
{
    std::lock_guard lock(m_mutex);
    if (!m_open || m_destroyed) return;
    StartLocked(loop);
}

void cMidiStreamPlayer::Pause()
{
    std::lock_guard lock(m_mutex);
    if (!m_open || m_destroyed || m_state != kPlaying) return;
    int rc = m_stream.Pause();
    if (rc != kStreamOk) ReportTrace("Midi %s Pause %s", m_name.c_str(), MidiStreamErrorText(rc));
    m_state = kPaused;
}

void cMidiStreamPlayer::Stop()
{
    std::lock_guard lock(m_mutex);
    if (!m_open || m_destroyed) return;
    StopLocked();
}

void cMidiStreamPlayer::Destroy()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_open && !m_destroyed) {
            // Reset returns every buffer first, so Unprepare does not fail with
            // kStreamStillPlaying.
            int rc = m_stream.Reset();
            if (rc != kStreamOk) ReportTrace("Midi %s Reset %s", m_name.c_str(), MidiStreamErrorText(rc));
            for (MidiStreamBuffer& b : m_buffers) {
                rc = m_stream.Unprepare(b);
                if (rc != kStreamOk) ReportTrace("Midi %s Unprepare %s", m_name.c_str(), MidiStreamErrorText(rc));
            }
            // After the close no render runs the stream and no notice comes.
            rc = m_stream.Close();
            if (rc != kStreamOk) ReportTrace("Midi %s Close %s", m_name.c_str(), MidiStreamErrorText(rc));
        }
        // m_destroyed makes later Start, Pause and Stop calls and any pending notice do nothing.
        // It is set even when the player never opened.
        m_destroyed = true;
        m_state = kStopped;
    }
    // The callback thread may be handling a notice: it ends before anything
    // it uses is freed.
    if (m_thread.joinable()) {
        {
            // m_mutex is no longer held here. OnNotice takes it, so joining while it was held
            // could deadlock.
            std::lock_guard lock(m_queueMutex);
            m_quit = true;
            m_queueCv.notify_all();
        }
        m_thread.join();
    }
    for (MidiStreamBuffer& b : m_buffers) {
        b.data.clear();
        b.data.shrink_to_fit();
    }
}

void cMidiStreamPlayer::CallbackThread()
{
    // The queue lock is held except while a notice is handled. m_busy marks a notice that has been
    // taken off the queue but not yet handled, so WaitIdle does not return early.
    std::unique_lock lock(m_queueMutex);
    for (;;) {
        m_queueCv.wait(lock, [this] { return m_quit || !m_queue.empty(); });
        if (m_quit) break;
        MidiStreamNotice n = m_queue.front();
        m_queue.pop_front();
        m_busy = true;
        // The queue lock is released during OnNotice. OnNotice calls into the stream, while the
        // audio thread holds the stream lock and needs m_queueMutex to queue a notice, so holding
        // both here could deadlock.
        lock.unlock();
        OnNotice(n);
        lock.lock();
        m_busy = false;
        // notify_all also wakes WaitIdle, which waits on the same condition variable.
        m_queueCv.notify_all();
    }
}

void cMidiStreamPlayer::OnNotice(const MidiStreamNotice& n)
{
    std::lock_guard lock(m_mutex);
    if (m_destroyed) return;
    if (n.event == kEndOfTrackEvent) {
        m_endFrame = n.frame;
        ++m_endCount;
        StopLocked();
        // StopLocked has already queued the first buffer again, so the looping restart queues the
        // second.
        if (m_loop) StartLocked(true);
    } else if (m_pos < m_song.smf0.size()) {
        Fill();
    }
}

void cMidiStreamPlayer::WaitIdle()
{
    std::unique_lock lock(m_queueMutex);
    // Returns once the queue is empty and no notice is being handled, or when the thread is told
    // to quit.
    m_queueCv.wait(lock, [this] { return m_quit || (m_queue.empty() && !m_busy); });
}

int cMidiStreamPlayer::State() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

bool cMidiStreamPlayer::AtEnd() const
{
    std::lock_guard lock(m_mutex);
    return m_pos >= m_song.smf0.size();
}

std::optional<uint64_t> cMidiStreamPlayer::EndFrame() const
{
    std::lock_guard lock(m_mutex);
    return m_endFrame;
}

int cMidiStreamPlayer::EndCount() const
{
    std::lock_guard lock(m_mutex);
    return m_endCount;
}

bool cMidiStreamPlayer::Looping() const
{
    std::lock_guard lock(m_mutex);
    return m_loop;
}

}  // namespace ulv
