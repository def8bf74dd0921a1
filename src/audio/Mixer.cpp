/*
 * Mixes PCM voices, each with a fixed-point position and a gain, together with registered sources
 * such as the MIDI stream into one stereo block. Voice calls from game threads and renders share
 * m_mutex. A render mixes the voices first and then calls each source's MixInto while still
 * holding the lock, which is why RemoveSource returns only after any render using that source has
 * finished. Voice handles are slot indices in m_voices, and freed slots are reused.
 */
#include "audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace ulv {

// Hundredths of a decibel become a linear gain: -600 gives 10^-0.3, about 0.501. Values at or
// below -10000 are silent, and values at or above 0 give full gain.
float GainOfVolume(int hundredthsDb)
{
    if (hundredthsDb <= -10000) return 0.0f;
    if (hundredthsDb >= 0) return 1.0f;
    return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

// A rate that is not positive falls back to 44100.
cMixer::cMixer(int rate) : m_rate(rate > 0 ? rate : 44100) {}

cMixer::~cMixer() = default;

cMixer::Voice* cMixer::Find(int voice)
{
    if (voice < 0 || voice >= static_cast<int>(m_voices.size()) || !m_voices[voice].used) return nullptr;
    return &m_voices[voice];
}

const cMixer::Voice* cMixer::Find(int voice) const
{
    return const_cast<cMixer*>(this)->Find(voice);
}

int cMixer::CreateVoice(std::shared_ptr<const PcmSound> pcm)
{
    // Returns -1 for an empty sound, a rate that is not positive, or a channel count other than 1
    // or 2.
    if (!pcm || pcm->Frames() == 0 || pcm->rate <= 0 || (pcm->channels != 1 && pcm->channels != 2)) return -1;
    Voice v;
    // The step is in 32.32 fixed point: a 22050 Hz sound at 44100 Hz gives 2^31, half a source
    // frame per output frame.
    v.step = (static_cast<uint64_t>(pcm->rate) << 32) / static_cast<uint64_t>(m_rate);
    v.pcm = std::move(pcm);
    v.used = true;
    std::lock_guard lock(m_mutex);
    // The first free slot is reused, so handles stay small and other voices keep their indices.
    for (size_t i = 0; i < m_voices.size(); ++i) {
        if (!m_voices[i].used) {
            m_voices[i] = std::move(v);
            return static_cast<int>(i);
        }
    }
    m_voices.push_back(std::move(v));
    return static_cast<int>(m_voices.size() - 1);
}

void cMixer::DestroyVoice(int voice)
{
    std::lock_guard lock(m_mutex);
    // Resetting the slot to a default Voice marks it unused, so its handle becomes invalid.
    if (Voice* v = Find(voice)) *v = Voice{};
}

void cMixer::Play(int voice, bool loop)
{
    std::lock_guard lock(m_mutex);
    if (Voice* v = Find(voice)) {
        v->playing = true;
        v->loop = loop;
    }
}

void cMixer::Stop(int voice)
{
    std::lock_guard lock(m_mutex);
    if (Voice* v = Find(voice)) v->playing = false;
}

void cMixer::SetPosition(int voice, size_t frame)
{
    std::lock_guard lock(m_mutex);
    // The position is clamped to the end. For a voice that does not loop, the end means the next
    // render stops it.
    if (Voice* v = Find(voice)) v->pos = static_cast<uint64_t>(std::min(frame, v->pcm->Frames())) << 32;
}

void cMixer::SetVolume(int voice, int hundredthsDb)
{
    std::lock_guard lock(m_mutex);
    if (Voice* v = Find(voice)) {
        // The volume is clamped first, so Volume reports the value actually in use.
        v->volume = std::clamp(hundredthsDb, -10000, 0);
        v->gain = GainOfVolume(v->volume);
    }
}

int cMixer::Volume(int voice) const
{
    std::lock_guard lock(m_mutex);
    const Voice* v = Find(voice);
    return v ? v->volume : 0;
}

bool cMixer::IsPlaying(int voice) const
{
    std::lock_guard lock(m_mutex);
    const Voice* v = Find(voice);
    return v && v->playing;
}

size_t cMixer::VoiceCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<size_t>(std::count_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return v.used; }));
}

void cMixer::AddSource(MixerSource* source)
{
    std::lock_guard lock(m_mutex);
    if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end()) m_sources.push_back(source);
}

void cMixer::RemoveSource(MixerSource* source)
{
    std::lock_guard lock(m_mutex);
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
}

uint64_t cMixer::FramesRendered() const
{
    std::lock_guard lock(m_mutex);
    return m_frames;
}

// Linear interpolation between neighbouring frames; the frame after the last
// is the first when looping and silence otherwise.
void cMixer::MixVoice(Voice& v, float* out, int frames)
{
    const PcmSound& pcm = *v.pcm;
    const uint64_t count = pcm.Frames();
    const uint64_t end = count << 32;
    const int16_t* s = pcm.samples.data();
    const float scale = v.gain / 32768.0f;
    for (int i = 0; i < frames; ++i) {
        if (v.pos >= end) {
            if (!v.loop) {
                v.playing = false;
                v.pos = end;
                return;
            }
            // A looping voice wraps by the modulo, which keeps the fractional part.
            v.pos %= end;
        }
        uint64_t idx = v.pos >> 32;
        float frac = static_cast<float>(v.pos & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        uint64_t next = idx + 1;
        // Past the last frame, interpolation uses the first frame when looping and fades toward
        // silence otherwise.
        bool haveNext = next < count || v.loop;
        if (next >= count) next = 0;
        if (pcm.channels == 1) {
            float a = s[idx];
            float b = haveNext ? s[next] : 0.0f;
            float x = (a + (b - a) * frac) * scale;
            out[2 * i] += x;
            out[2 * i + 1] += x;
        } else {
            float al = s[2 * idx], ar = s[2 * idx + 1];
            float bl = haveNext ? s[2 * next] : 0.0f, br = haveNext ? s[2 * next + 1] : 0.0f;
            out[2 * i] += (al + (bl - al) * frac) * scale;
            out[2 * i + 1] += (ar + (br - ar) * frac) * scale;
        }
        v.pos += v.step;
    }
}

void cMixer::RenderLocked(float* stereo, int frames)
{
    std::fill_n(stereo, 2 * static_cast<size_t>(frames), 0.0f);
    for (Voice& v : m_voices) {
        // A voice with zero gain is not mixed, but its position still advances by step times
        // frames.
        if (v.used && v.playing && v.gain > 0.0f) {
            MixVoice(v, stereo, frames);
        } else if (v.used && v.playing) {
            // A silent voice still moves on, so it ends when it would have.
            uint64_t end = static_cast<uint64_t>(v.pcm->Frames()) << 32;
            v.pos += v.step * static_cast<uint64_t>(frames);
            if (v.pos >= end) {
                if (v.loop) {
                    v.pos %= end;
                } else {
                    v.pos = end;
                    v.playing = false;
                }
            }
        }
    }
    // Sources are mixed after the voices and add to the block.
    for (MixerSource* src : m_sources) src->MixInto(stereo, frames);
    m_frames += static_cast<uint64_t>(frames);
}

void cMixer::RenderFloat(float* stereo, int frames)
{
    if (frames <= 0) return;
    std::lock_guard lock(m_mutex);
    RenderLocked(stereo, frames);
}

void cMixer::Render(int16_t* stereo, int frames)
{
    if (frames <= 0) return;
    std::lock_guard lock(m_mutex);
    size_t n = 2 * static_cast<size_t>(frames);
    // The scratch buffer only grows, so a steady block size allocates once.
    if (m_scratch.size() < n) m_scratch.resize(n);
    RenderLocked(m_scratch.data(), frames);
    for (size_t i = 0; i < n; ++i) {
        // The float mix is clamped to [-1, 1] and scaled by 32767, so overloads clip instead of
        // wrapping.
        float x = std::clamp(m_scratch[i], -1.0f, 1.0f);
        stereo[i] = static_cast<int16_t>(std::lrint(x * 32767.0f));
    }
}

}  // namespace ulv
