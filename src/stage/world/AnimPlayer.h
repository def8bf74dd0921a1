// The animation player every animated stage object owns: a list of
// animations from the database, the animation playing, its frame and the
// frame counter. Stepping it once per play frame gives the pattern to draw;
// the frames' control codes loop, hold, switch animation and mark the end.
#pragma once

#include "data/DatabaseRecords.h"

#include <cstdint>
#include <span>

namespace ulv {

// Control codes standing in a frame's pattern.
enum : int32_t {
    ANIME_HOLD = -1,    // stay on the previous frame
    ANIME_LOOP = -2,    // continue with frame 0
    ANIME_SWITCH = -3,  // switch to the animation numbered by the frame's time
    ANIME_END = -4,     // the animation is over: Step reports ANIME_END
};

class cAnimPlayer {
public:
    // The animations to play from (the database outlives every player).
    // The player starts over at animation 0.
    void SetList(std::span<const cDbAnime> list);

    // Starts animation n at its frame 0, also when it is already playing.
    // Unless forced, refused (false) while the current frame is no-break.
    // A number outside the list is refused as well.
    bool SetAnime(int32_t n, bool forced);
    // The same, except that the animation already playing is left alone
    // (true).
    bool ChangeAnime(int32_t n, bool forced);
    // One frame further; the pattern now current (0 with no animations or an
    // animation without frames, ANIME_END at an end frame).
    int32_t Step();
    // The pattern of the current frame without stepping.
    int32_t Pattern() const;
    // As many Steps as `frames`, without walking a held frame over and over.
    void Advance(int64_t frames);

    int32_t Anime() const { return m_anime; }
    int32_t Frame() const { return m_frame; }
    int32_t Counter() const { return m_counter; }
    bool Empty() const { return m_list.empty(); }

private:
    const cDbAnimeFrame* Current() const;
    void Start(int32_t n);
    // Follows the control codes of the frame just reached.
    void Resolve();
    // On to the next frame, following its control codes.
    void NextFrame();

    std::span<const cDbAnime> m_list;
    int32_t m_anime = 0;
    int32_t m_frame = 0;
    int32_t m_counter = 0;
};

// Frames an animation shows before its first control frame (a frame of
// time 0 or less shows for one).
int64_t AnimeLength(const cDbAnime& a);
// The animation has a hold code: the picture before it stays.
bool HasHoldFrame(const cDbAnime& a);

}  // namespace ulv
