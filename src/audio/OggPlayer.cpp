/*
 * Plays one decoded Ogg piece as a mixer source. The game thread loads, starts, stops and sets the
 * volume and loop count, while the audio thread calls MixInto, which pulls decoded frames through
 * NextFrame and resamples them by linear interpolation. Every member is guarded by m_mutex, which
 * MixInto holds for a whole chunk, and Play has no effect until Load succeeds.
 */
#include "audio/OggPlayer.h"

#include "core/Report.h"

#include <algorithm>
#include <climits>

namespace ulv {

namespace {
// Frames per decoder read; m_buf holds twice this many floats, one pair per stereo frame.
constexpr size_t kDecodeFrames = 1024;
}

cOggPlayer::cOggPlayer(cMixer& mixer) : m_mixer(mixer)
{
    m_buf.resize(2 * kDecodeFrames);
    // Registered for the player's whole life; the destructor's RemoveSource waits for any render
    // that uses it, so the object may then be freed.
    m_mixer.AddSource(this);
}

cOggPlayer::~cOggPlayer()
{
    m_mixer.RemoveSource(this);
}

bool cOggPlayer::Load(const std::string& path)
{
    std::string error;
    // The file is opened before the lock is taken, so a slow open does not hold up MixInto on the
    // audio thread; a failed open still drops the old piece below.
    std::unique_ptr<OggDecoder> dec = OpenOggFile(path, error);
    std::lock_guard lock(m_mutex);
    m_decoder.reset();
    m_playing = false;
    if (!dec) {
        Report("ogg: %s", error.c_str());
        return false;
    }
    m_decoder = std::move(dec);
    // 32.32 ratio of source rate to mixer rate: a 22050 Hz file on a 44100 Hz mixer gives
    // 0x80000000, half a source frame per output frame.
    m_step = (static_cast<uint64_t>(m_decoder->Rate()) << 32) / static_cast<uint64_t>(m_mixer.Rate());
    m_primed = false;
    m_bufPos = m_bufLen = 0;
    m_played = 0;
    return true;
}

void cOggPlayer::Play()
{
    std::lock_guard lock(m_mutex);
    if (!m_decoder) return;
    if (!m_playing) {
        // Playing after a stop starts the piece again.
        m_decoder->Rewind();
        m_bufPos = m_bufLen = 0;
        m_primed = false;
        m_played = 0;
    }
    m_playing = true;
}

void cOggPlayer::Stop()
{
    std::lock_guard lock(m_mutex);
    m_playing = false;
}

void cOggPlayer::Discard()
{
    std::lock_guard lock(m_mutex);
    m_playing = false;
    m_decoder.reset();
}

void cOggPlayer::SetLoopCount(int count)
{
    std::lock_guard lock(m_mutex);
    m_loops = std::max(0, count);
}

void cOggPlayer::SetVolume(double factor)
{
    std::lock_guard lock(m_mutex);
    m_gain = static_cast<float>(std::clamp(factor, 0.0, 1.0));
}

bool cOggPlayer::Playing() const
{
    std::lock_guard lock(m_mutex);
    return m_playing;
}

double cOggPlayer::Volume() const
{
    std::lock_guard lock(m_mutex);
    return m_gain;
}

bool cOggPlayer::Loaded() const
{
    std::lock_guard lock(m_mutex);
    return m_decoder != nullptr;
}

uint64_t cOggPlayer::FramesPlayed() const
{
    std::lock_guard lock(m_mutex);
    return m_played;
}

int64_t cOggPlayer::TotalFrames() const
{
    std::lock_guard lock(m_mutex);
    return m_decoder ? m_decoder->TotalFrames() : 0;
}

int cOggPlayer::SourceRate() const
{
    std::lock_guard lock(m_mutex);
    return m_decoder ? m_decoder->Rate() : 0;
}

// The next decoded frame; at the end the piece starts again from sample 0
// while loops remain.
bool cOggPlayer::NextFrame(float frame[2])
{
    // Three passes cover the worst case: the buffer is empty, the read returns nothing and the
    // decoder rewinds, then the refill yields the frame. A loop count of 1 plays the piece twice,
    // and INT_MAX is never counted down.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (m_bufPos < m_bufLen) {
            frame[0] = m_buf[2 * m_bufPos];
            frame[1] = m_buf[2 * m_bufPos + 1];
            ++m_bufPos;
            return true;
        }
        m_bufPos = 0;
        m_bufLen = static_cast<size_t>(m_decoder->Read(m_buf.data(), static_cast<int>(kDecodeFrames)));
        if (m_bufLen > 0) continue;
        if (m_loops <= 0 || !m_decoder->Rewind()) return false;
        if (m_loops != INT_MAX) --m_loops;
    }
    return false;
}

void cOggPlayer::MixInto(float* stereo, int frames)
{
    std::lock_guard lock(m_mutex);
    if (!m_playing || !m_decoder) return;
    // Two frames are needed to interpolate: a piece of one frame repeats it, and a piece with none
    // stops at once.
    if (!m_primed) {
        if (!NextFrame(m_prev)) {
            m_playing = false;
            return;
        }
        if (!NextFrame(m_cur)) std::copy(m_prev, m_prev + 2, m_cur);
        m_phase = 0;
        m_primed = true;
    }
    for (int i = 0; i < frames; ++i) {
        while (m_phase >= (uint64_t{1} << 32)) {
            m_phase -= uint64_t{1} << 32;
            m_prev[0] = m_cur[0];
            m_prev[1] = m_cur[1];
            // At the end, playing stops mid-chunk; the remaining output frames are left as they
            // are, and m_played holds the frame the piece ended at.
            if (!NextFrame(m_cur)) {
                m_playing = false;
                return;
            }
        }
        // t is the fraction of the way from m_prev to m_cur; the result is added rather than
        // stored, so it sums with the voices and other sources.
        float t = static_cast<float>(m_phase) * (1.0f / 4294967296.0f);
        stereo[2 * i] += (m_prev[0] + (m_cur[0] - m_prev[0]) * t) * m_gain;
        stereo[2 * i + 1] += (m_prev[1] + (m_cur[1] - m_prev[1]) * t) * m_gain;
        m_phase += m_step;
        ++m_played;
    }
}

}  // namespace ulv
