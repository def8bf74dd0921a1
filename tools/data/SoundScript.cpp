/*
 * Turns a line-based sound script into a mixed buffer of doubles, then into clipped 16-bit
 * samples. RunSoundScript makes a fresh SoundRunner, whose Run strips '#' comments and hands each
 * line's first word to Command. Command sends voices to Voice or Noise. Both claim a sample range
 * through Span, which moves the shared time cursor and grows m_mix, and charge it to Render's
 * budget before adding into the mix. Only the first failure is kept, with its line number, and
 * reading stops there.
 */
#include "SoundScript.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <sstream>

namespace ulv::tool {

namespace {

// Span checks the cursor's end against this too, so "at 9000" followed by a 2000 ms tone fails
// even though each number is in range.
constexpr double kMaxMs = 10000;  // ten seconds per voice and in all
// Voices may overlap (time goes back), but all of them together render at
// most this many times the longest sound.
constexpr double kMaxRenderings = 8;

enum class Wave { Sine, Square, Triangle, Saw };

bool ParseWave(const std::string& w, Wave& out)
{
    if (w == "sine") out = Wave::Sine;
    else if (w == "square") out = Wave::Square;
    else if (w == "triangle") out = Wave::Triangle;
    else if (w == "saw") out = Wave::Saw;
    else return false;
    return true;
}

// Peaks differ by shape: sine and triangle reach ±1, square ±0.6, saw ±0.7. The triangle runs -1
// at phase 0, +1 at 0.5, and back to -1 at 1.
double Sample(Wave w, double phase)  // phase in cycles, 0..1
{
    switch (w) {
    case Wave::Sine: return std::sin(2 * std::numbers::pi * phase);
    case Wave::Square: return phase < 0.5 ? 0.6 : -0.6;
    case Wave::Triangle: return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
    case Wave::Saw: return 0.7 * (2 * phase - 1);
    }
    return 0;
}

class SoundRunner {
public:
    // After the loop, a script with only rests still fails, because rests do not count as voices.
    // The mix is clamped to -1..1 and scaled by 32767, so two voices summing to 1.4 give 32767.
    bool Run(const std::string& text, SynthSound& out, std::string& error)
    {
        std::istringstream in(text);
        std::string line;
        while (m_error.empty() && std::getline(in, line)) {
            ++m_line;
            // Cutting at the first '#' lets a comment follow a command; blank or comment-only
            // lines yield no word and are skipped.
            if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
            std::istringstream words(line);
            std::string cmd;
            if (words >> cmd) Command(cmd, words);
        }
        if (m_error.empty() && m_voices == 0) Fail("the script makes no sound");
        error = m_error;
        if (!m_error.empty()) return false;
        out.rate = m_rate;
        out.samples.resize(m_mix.size());
        for (size_t i = 0; i < m_mix.size(); ++i)
            out.samples[i] = int16_t(std::lround(std::clamp(m_mix[i], -1.0, 1.0) * 32767));
        return true;
    }

private:
    void Fail(const std::string& what)
    {
        // Later calls are ignored, so the message names the line where parsing first went wrong.
        if (m_error.empty()) m_error = "line " + std::to_string(m_line) + ": " + what;
    }

    // strtod must consume the whole word, so "1.5x" is rejected. The !(v >= lo && v <= hi) form
    // also rejects NaN, because comparisons with NaN are false.
    bool Number(std::istringstream& words, double& v, double lo, double hi, const char* what)
    {
        std::string w;
        if (!(words >> w)) {
            Fail(std::string("missing ") + what);
            return false;
        }
        char* end = nullptr;
        v = std::strtod(w.c_str(), &end);
        if (*end != '\0' || !(v >= lo && v <= hi)) {
            Fail(std::string(what) + " '" + w + "' is not a number within " + std::to_string(lo) + ".." +
                 std::to_string(hi));
            return false;
        }
        return true;
    }

    // The samples of [cursor, cursor + ms), grown as needed.
    bool Span(double ms, size_t& first, size_t& count)
    {
        // At 44100 Hz, cursor 500 and ms 250 give first 22050 and count 11025, both truncated, so
        // m_mix grows to 33075. The mix never shrinks, so moving back with "at" adds onto existing
        // samples.
        if (m_cursorMs + ms > kMaxMs) {
            Fail("the sound would be longer than ten seconds");
            return false;
        }
        first = size_t(m_cursorMs * m_rate / 1000);
        count = size_t(ms * m_rate / 1000);
        if (m_mix.size() < first + count) m_mix.resize(first + count, 0.0);
        m_cursorMs += ms;
        return true;
    }

    // Counts the samples a voice renders against the script's allowance.
    bool Render(size_t n)
    {
        // Overlapping voices all count. At 44100 Hz the allowance is 8 * 10000 * 44100 / 1000 =
        // 3,528,000 samples.
        m_rendered += double(n);
        if (m_rendered <= kMaxRenderings * kMaxMs * m_rate / 1000) return true;
        Fail("the voices render more than " + std::to_string(int(kMaxRenderings)) + " times ten seconds of sound");
        return false;
    }

    // Level at sample i of n: a 3 ms attack, then a fade to 0 (or an even
    // level with a 10 ms release).
    double Envelope(size_t i, size_t n, bool even) const
    {
        // t and total are in ms; the attack ramps linearly over 3 ms. An even voice 5 ms before
        // its end has 0.5 of its level; a fading one halfway through has 0.25.
        double t = double(i) / m_rate * 1000, total = double(n) / m_rate * 1000;
        double level = std::min(1.0, t / 3.0);
        if (even) return level * std::min(1.0, (total - t) / 10.0);
        double rest = 1.0 - double(i) / double(n);
        return level * rest * rest;
    }

    void Voice(std::istringstream& words, bool even)
    {
        std::string name;
        Wave wave{};
        if (!(words >> name) || !ParseWave(name, wave)) return Fail("the wave must be sine, square, triangle or saw");
        double f0, f1, ms, vol;
        if (!Number(words, f0, 20, 12000, "start frequency") || !Number(words, f1, 20, 12000, "end frequency") ||
            !Number(words, ms, 1, kMaxMs, "length") || !Number(words, vol, 0, 1, "volume"))
            return;
        size_t first, n;
        if (!Span(ms, first, n) || !Render(n)) return;
        ++m_voices;
        double phase = 0;
        for (size_t i = 0; i < n; ++i) {
            // The slide is exponential: from 200 to 800 Hz, the halfway frequency is 200 * 4^0.5 =
            // 400. The phase accumulates and wraps to 0..1, so the wave stays continuous while the
            // frequency changes.
            double f = f0 * std::pow(f1 / f0, double(i) / double(n));
            m_mix[first + i] += vol * Envelope(i, n, even) * Sample(wave, phase);
            phase += f / m_rate;
            phase -= std::floor(phase);
        }
    }

    void Noise(std::istringstream& words)
    {
        // hz defaults to the rate, which draws a new value every sample. An optional third word is
        // re-read alone through Number, and any words after it are ignored.
        double ms, vol, hz = m_rate;
        if (!Number(words, ms, 1, kMaxMs, "length") || !Number(words, vol, 0, 1, "volume")) return;
        std::string more;
        if (words >> more) {
            words.clear();
            words.str(more);
            if (!Number(words, hz, 20, 48000, "noise frequency")) return;
        }
        size_t first, n;
        if (!Span(ms, first, n) || !Render(n)) return;
        ++m_voices;
        // step starts at 1, so the first sample draws a value. At hz 11025 and rate 44100, step
        // gains 0.25 per sample, so each value is held for 4 samples.
        double held = 0, step = 1;
        for (size_t i = 0; i < n; ++i) {
            step += hz / m_rate;
            if (step >= 1) {
                step -= std::floor(step);
                // A linear congruential step that wraps modulo 2^32. Its state persists across
                // noise commands from seed 1, so a script always gives the same noise. Bits 16..30
                // (0..32767) map to -1..1.
                m_noise = m_noise * 214013u + 2531011u;
                held = double((m_noise >> 16) & 0x7FFF) / 16383.5 - 1.0;
            }
            m_mix[first + i] += vol * Envelope(i, n, false) * held;
        }
    }

    void Command(const std::string& cmd, std::istringstream& words)
    {
        double v;
        if (cmd == "rate") {
            // Sample positions depend on the rate, so it is refused once any voice or rest has
            // placed samples; the value is truncated to int.
            if (m_voices != 0 || !m_mix.empty()) return Fail("rate must come before the voices");
            if (Number(words, v, 8000, 48000, "rate")) m_rate = int(v);
        } else if (cmd == "tone" || cmd == "hold") {
            Voice(words, cmd == "hold");
        } else if (cmd == "noise") {
            Noise(words);
        } else if (cmd == "rest") {
            size_t first, n;
            if (Number(words, v, 0, kMaxMs, "length")) Span(v, first, n);
        } else if (cmd == "at") {
            // Moving the cursor does not grow the mix; a gap past the end is filled with zeros by
            // the next Span.
            if (Number(words, v, 0, kMaxMs, "time")) m_cursorMs = v;
        } else {
            Fail("unknown command '" + cmd + "'");
        }
    }

    int m_rate = 44100;
    int m_line = 0;
    int m_voices = 0;
    double m_rendered = 0;
    double m_cursorMs = 0;
    uint32_t m_noise = 1;
    std::vector<double> m_mix;
    std::string m_error;
};

}  // namespace

// Each call gets a fresh runner, so the cursor, noise state and limits never carry over between
// scripts; out is written only on success.
bool RunSoundScript(const std::string& text, SynthSound& out, std::string& error)
{
    SoundRunner runner;
    return runner.Run(text, out, error);
}

}  // namespace ulv::tool
