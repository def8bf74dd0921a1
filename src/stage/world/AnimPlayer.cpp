#include "stage/world/AnimPlayer.h"

#include <algorithm>

namespace ulv {

namespace {

// Control codes followed from one frame before the player gives up on a
// chain of codes that never reaches a picture (a switch to an animation
// that loops back to a switch, say).
constexpr int kMaxCodeChain = 16;

}  // namespace

void cAnimPlayer::SetList(std::span<const cDbAnime> list)
{
    m_list = list;
    m_anime = m_frame = m_counter = 0;
}

const cDbAnimeFrame* cAnimPlayer::Current() const
{
    if (m_anime < 0 || static_cast<size_t>(m_anime) >= m_list.size()) return nullptr;
    const auto& frames = m_list[static_cast<size_t>(m_anime)].vFrame;
    if (m_frame < 0 || static_cast<size_t>(m_frame) >= frames.size()) return nullptr;
    return &frames[static_cast<size_t>(m_frame)];
}

void cAnimPlayer::Start(int32_t n)
{
    m_anime = n;
    m_frame = 0;
    m_counter = 0;
}

bool cAnimPlayer::SetAnime(int32_t n, bool forced)
{
    if (n < 0 || static_cast<size_t>(n) >= m_list.size()) return false;
    if (!forced) {
        const cDbAnimeFrame* f = Current();
        if (f && f->bNoBreak) return false;
    }
    Start(n);
    return true;
}

bool cAnimPlayer::ChangeAnime(int32_t n, bool forced)
{
    if (n == m_anime && !m_list.empty()) return true;
    return SetAnime(n, forced);
}

void cAnimPlayer::Resolve()
{
    for (int i = 0; i < kMaxCodeChain; ++i) {
        const cDbAnimeFrame* f = Current();
        if (!f) return;
        switch (f->nPattern) {
        case ANIME_SWITCH:
            if (!SetAnime(f->nTime, true)) return;
            break;
        case ANIME_LOOP:
            if (m_frame == 0) return;
            m_frame = 0;
            break;
        case ANIME_HOLD:
            if (m_frame == 0) return;
            --m_frame;
            break;
        default:
            return;
        }
    }
}

int32_t cAnimPlayer::Step()
{
    const cDbAnimeFrame* f = Current();
    if (!f) return 0;
    if (f->nPattern == ANIME_END) return ANIME_END;
    ++m_counter;
    if (m_counter >= f->nTime) NextFrame();
    return Pattern();
}

void cAnimPlayer::NextFrame()
{
    m_counter = 0;
    ++m_frame;
    // An animation without a code at its end starts over.
    if (static_cast<size_t>(m_frame) >= m_list[static_cast<size_t>(m_anime)].vFrame.size()) m_frame = 0;
    Resolve();
}

void cAnimPlayer::Advance(int64_t frames)
{
    while (frames > 0) {
        const cDbAnimeFrame* f = Current();
        if (!f || f->nPattern == ANIME_END) return;
        // Step moves on once the counter reaches the frame's time, after one
        // call at least.
        const int64_t rest = std::max<int64_t>(int64_t{f->nTime} - m_counter, 1);
        if (frames < rest) {
            m_counter += static_cast<int32_t>(frames);
            return;
        }
        frames -= rest;
        const int32_t anime = m_anime, frame = m_frame;
        NextFrame();
        // Back on the same frame (a hold, a loop of one frame): it shows for good.
        if (m_anime == anime && m_frame == frame) return;
    }
}

int64_t AnimeLength(const cDbAnime& a)
{
    int64_t length = 0;
    for (const cDbAnimeFrame& f : a.vFrame) {
        if (f.nPattern < 0) break;
        length += std::max(f.nTime, 1);
    }
    return length;
}

bool HasHoldFrame(const cDbAnime& a)
{
    return std::any_of(a.vFrame.begin(), a.vFrame.end(), [](const cDbAnimeFrame& f) { return f.nPattern == ANIME_HOLD; });
}

int32_t cAnimPlayer::Pattern() const
{
    const cDbAnimeFrame* f = Current();
    if (!f) return 0;
    if (f->nPattern == ANIME_END) return ANIME_END;
    // A code the chain could not follow shows the first picture.
    return f->nPattern < 0 ? 0 : f->nPattern;
}

}  // namespace ulv
