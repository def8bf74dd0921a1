// The program's own MIDI player: one per playing MIDI file. It loads the
// song (checked, merged and rewritten as a format-0 file), feeds it to the
// MIDI stream in two alternating buffers of 24,000 bytes, and runs a
// callback thread that refills a buffer when its last event has played and
// stops, or restarts a looping song, at the end of the track.
#pragma once

#include "audio/MidiFile.h"
#include "audio/MidiStream.h"

#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace ulv {

class cMidiStreamPlayer {
public:
    static constexpr uint32_t kBufferBytes = 24000;
    enum State : int { kStopped = 0, kPlaying = 1, kPaused = 2 };

    // `name` is the file name the messages show (UTF-8).
    explicit cMidiStreamPlayer(std::string name);
    ~cMidiStreamPlayer();
    cMidiStreamPlayer(const cMidiStreamPlayer&) = delete;
    cMidiStreamPlayer& operator=(const cMidiStreamPlayer&) = delete;

    // Reads and converts the file at `path`; a failed load leaves the player
    // without a song. Messages go to the report.
    bool Load(const std::string& path);
    bool LoadBytes(std::span<const uint8_t> bytes);
    // Opens the stream on the mixer and synthesizer and fills the first
    // buffer.
    bool Open(cMixer& mixer, MidiSynth& synth);
    void Start(bool loop);
    void Pause();
    void Stop();
    // Resets and closes the stream, then ends the callback thread.
    void Destroy();

    bool HasSong() const { return m_loaded; }
    // Why the last load failed (the report line), or "".
    const std::string& LoadError() const { return m_loadError; }
    const MidiSong& Song() const { return m_song; }
    double LengthSeconds() const { return m_song.lengthSeconds; }
    int State() const;
    bool AtEnd() const;
    // Offline rendering: waits until every callback so far has been handled.
    void WaitIdle();
    // The stream frame at which the end of the track last played.
    std::optional<uint64_t> EndFrame() const;
    // How often the end of the track has played.
    int EndCount() const;
    // The song starts over at its end.
    bool Looping() const;

private:
    void StartLocked(bool loop);
    void StopLocked();
    void Fill();
    void CallbackThread();
    void OnNotice(const MidiStreamNotice& notice);

    std::string m_name;
    MidiSong m_song;
    bool m_loaded = false;
    std::string m_loadError;
    cMidiStream m_stream;
    std::array<MidiStreamBuffer, 2> m_buffers;
    int m_next = 0;
    size_t m_pos = kSmf0EventStart;
    uint32_t m_carry = 0;  // delta time of skipped events, added to the next one
    int m_state = kStopped;
    bool m_loop = false;
    bool m_open = false;
    bool m_destroyed = false;
    std::optional<uint64_t> m_endFrame;
    int m_endCount = 0;
    mutable std::mutex m_mutex;  // the player's state, from the game and callback threads

    std::thread m_thread;
    std::mutex m_queueMutex;
    std::condition_variable m_queueCv;
    std::deque<MidiStreamNotice> m_queue;
    bool m_busy = false;
    bool m_quit = false;
};

}  // namespace ulv
