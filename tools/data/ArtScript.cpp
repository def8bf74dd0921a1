/*
 * Turns a line-based drawing script into an 8-bit indexed picture. ArtRunner reads the script one
 * line at a time and hands each command to Command, which draws through shared helpers; those
 * helpers clip every shape to the canvas and charge its pixels against one running allowance. An
 * "art" command switches the reader into a block of character rows that are keyed to colours until
 * a line reading "end". The first command must be "size", because the canvas stays 0 wide until
 * then, and the first failure stops the script with a message that names its line. RunArtScript
 * hands the picture to its caller only when the whole script succeeds.
 */
#include "ArtScript.h"

#include "BlockFont.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

namespace ulv::tool {

namespace {

// The largest width or height that "size" accepts.
constexpr int kMaxSide = 4096;
// The pixels a script may visit: every shape is clipped to the canvas, and
// all of them together may cover the canvas this many times over (plus a
// fixed allowance for small pictures).
constexpr int64_t kCoverings = 64;
// 4194304 pixels on top of the coverings, so a 4 x 4 canvas may spend 64 * 16 + 4194304 = 4195328
// pixels.
constexpr int64_t kSmallAllowance = int64_t{1} << 22;

// The part of [start, start + count) that lies within [0, limit).
struct Span {
    int64_t from, to;
    // An empty or inverted span has size 0, so a shape wholly off the canvas costs nothing.
    int64_t Size() const { return std::max<int64_t>(0, to - from); }
};
Span Clip(int64_t start, int64_t count, int64_t limit)
{
    // For example, start -3, count 5 and limit 4 give [0, 2).
    return {std::max<int64_t>(start, 0), std::min<int64_t>(start + count, limit)};
}

// The game's generator rule, for scripts that scatter dots.
struct Lcg {
    uint32_t state;
    int Next()
    {
        state = state * 214013u + 2531011u;
        // Keeps 15 bits of the state, so each result lies in 0..32767.
        return int((state >> 16) & 0x7FFF);
    }
    // Inclusive at both ends, with the bounds in either order: Between(5, 2) is 2 + Next() % 4,
    // one of 2..5.
    int Between(int a, int b) { return std::min(a, b) + Next() % (std::abs(a - b) + 1); }
};

// Holds the canvas by reference along with the state of one script run: the line number, the keys,
// the open art block, the pixels spent and the first error.
class ArtRunner {
public:
    explicit ArtRunner(IndexedPicture& canvas) : m_canvas(canvas) {}

    bool Run(const std::string& text, std::string& error)
    {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            ++m_line;
            // Inside an art block, every line is a row until a trimmed "end". Rows are not cut at
            // '#', so '#' can be a keyed pixel.
            if (m_artRows >= 0) {
                if (Trim(line) == "end") {
                    m_artRows = -1;
                } else {
                    ArtRow(line);
                }
                if (!m_error.empty()) break;
                continue;
            }
            // A key line names its character first, so it may key '#' itself.
            size_t hash = line.find('#', line.compare(0, 4, "key ") == 0 ? 5 : 0);
            if (hash != std::string::npos) line.resize(hash);
            std::istringstream words(line);
            std::string cmd;
            if (!(words >> cmd)) continue;
            // The canvas width stays 0 until "size" has run, so every other command is refused
            // before that.
            if (cmd != "size" && m_canvas.width == 0) Fail("the first command must be size");
            if (m_error.empty()) Command(cmd, words);
            if (!m_error.empty()) break;
        }
        if (m_error.empty() && m_artRows >= 0) Fail("art block without end");
        if (m_error.empty() && m_canvas.width == 0) Fail("no size given");
        error = m_error;
        return m_error.empty();
    }

private:
    static std::string Trim(const std::string& s)
    {
        size_t a = s.find_first_not_of(" \t\r");
        size_t b = s.find_last_not_of(" \t\r");
        // An all-blank line trims to an empty string.
        return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
    }

    void Fail(const std::string& what)
    {
        // Only the first failure is kept, prefixed with the line number at which it happened.
        if (m_error.empty()) m_error = "line " + std::to_string(m_line) + ": " + what;
    }

    // Reads up to v.size() integers, at least `required` of them; the
    // others keep the values v holds.
    bool Ints(std::istringstream& words, std::vector<int>& v, size_t required)
    {
        std::string w;
        size_t count = 0;
        while (count < v.size() && words >> w) {
            char* end = nullptr;
            long n = std::strtol(w.c_str(), &end, 10);
            // The whole word must be digits (for example "12x" fails), and the bound of ±100000
            // keeps the sums and products of coordinates within int64.
            if (*end != '\0' || n < -100000 || n > 100000) {
                Fail("'" + w + "' is not a number");
                return false;
            }
            // Words after the first v.size() numbers are left in the stream for the caller.
            v[count++] = int(n);
        }
        if (count < required) {
            Fail("too few numbers");
            return false;
        }
        return true;
    }

    bool Color(int c)
    {
        if (c >= 0 && c <= 255) return true;
        Fail("colour " + std::to_string(c) + " is not a palette number 0..255");
        return false;
    }

    // Counts pixels against the script's allowance; false (and the line
    // refused) once it is spent.
    bool Spend(int64_t pixels)
    {
        // Negative counts are ignored. The total runs across the whole script and is checked
        // against the current canvas size.
        m_spent += std::max<int64_t>(pixels, 0);
        const int64_t allowance = kCoverings * m_canvas.width * m_canvas.height + kSmallAllowance;
        if (m_spent <= allowance) return true;
        Fail("the script draws more than " + std::to_string(kCoverings) + " times the canvas");
        return false;
    }

    void Rect(int x, int y, int w, int h, int c)
    {
        const Span xs = Clip(x, w, m_canvas.width), ys = Clip(y, h, m_canvas.height);
        // Only the clipped area is charged, so a rectangle with a negative width or height costs
        // nothing and draws nothing.
        if (!Spend(xs.Size() * ys.Size())) return;
        for (int64_t j = ys.from; j < ys.to; ++j)
            for (int64_t i = xs.from; i < xs.to; ++i) m_canvas.Set(int(i), int(j), uint8_t(c));
    }

    // Calls `at(i, j)` for the offsets from (cx, cy) within `rx` and `ry`
    // that fall on the canvas.
    template <class At>
    void AroundCentre(int cx, int cy, int rx, int ry, At at)
    {
        // The offsets run over [-r, r] cut to the canvas. For example, cx 2, rx 5 and width 4 give
        // i from -2 to 1.
        const Span iOn = {std::max<int64_t>(-rx, -cx), std::min<int64_t>(int64_t{rx} + 1, int64_t{m_canvas.width} - cx)};
        const Span jOn = {std::max<int64_t>(-ry, -cy), std::min<int64_t>(int64_t{ry} + 1, int64_t{m_canvas.height} - cy)};
        // The whole clipped bounding box is charged, including its corners that lie outside the
        // shape.
        if (!Spend(iOn.Size() * jOn.Size())) return;
        for (int64_t j = jOn.from; j < jOn.to; ++j)
            for (int64_t i = iOn.from; i < iOn.to; ++i) at(i, j);
    }

    void Ellipse(int cx, int cy, int rx, int ry, int c)
    {
        // A zero or negative radius draws nothing, which also keeps the division below away from
        // zero.
        if (rx <= 0 || ry <= 0) return;
        AroundCentre(cx, cy, rx, ry, [&](int64_t i, int64_t j) {
            if (double(i) * i / (double(rx) * rx) + double(j) * j / (double(ry) * ry) <= 1.0)
                m_canvas.Set(int(cx + i), int(cy + j), uint8_t(c));
        });
    }

    void Ring(int cx, int cy, int r, int c, int t)
    {
        if (r < 0) return;
        const int64_t outer = int64_t{r} * r, inner = (int64_t{r} - t) * (int64_t{r} - t);
        AroundCentre(cx, cy, r, r, [&](int64_t i, int64_t j) {
            const int64_t d = i * i + j * j;
            // A pixel is drawn when its squared distance lies in ((r - t)^2, r^2]. For r 5 and t
            // 2, that is 9 < d <= 25.
            if (d <= outer && d > inner) m_canvas.Set(int(cx + i), int(cy + j), uint8_t(c));
        });
    }

    void Line(int x0, int y0, int x1, int y1, int c, int t)
    {
        // One step per pixel of the longer axis. From (0,0) to (4,2), n is 4 and y goes 0, 0, 1,
        // 1, 2.
        int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int k = 0; k <= n; ++k) {
            int x = n == 0 ? x0 : int(x0 + int64_t{x1 - x0} * k / n);
            int y = n == 0 ? y0 : int(y0 + int64_t{y1 - y0} * k / n);
            // Each point is a t x t square centred on it and charged separately, so overlapping
            // squares count again.
            Rect(x - t / 2, y - t / 2, t, t, c);
        }
    }

    void Ramp(int x, int y, int w, int h, int c0, int c1, bool vertical)
    {
        int steps = std::abs(c1 - c0) + 1;
        int length = vertical ? h : w;
        if (length <= 0) return;
        for (int k = 0; k < length; ++k) {
            // The band index is k * steps / length. For c0 10, c1 13 and length 8, steps is 4 and
            // the colours are 10, 10, 11, 11, 12, 12, 13, 13.
            int c = c0 + (c1 >= c0 ? 1 : -1) * std::min(steps - 1, k * steps / length);
            if (vertical) {
                Rect(x, y + k, w, 1, c);
            } else {
                Rect(x + k, y, 1, h, c);
            }
        }
    }

    void Text(int x, int y, int scale, int c, const std::string& words)
    {
        int pen = x;
        for (char ch : words) {
            std::array<uint8_t, 7> rows{};
            if (!BlockGlyph(ch, rows)) {
                Fail(std::string("the block font has no '") + ch + "'");
                return;
            }
            for (int r = 0; r < 7; ++r)
                for (int col = 0; col < 5; ++col)
                    if (rows[size_t(r)] & (0x10 >> col)) Rect(pen + col * scale, y + r * scale, scale, scale, c);
            // The advance is 6 cells, which leaves one blank column between letters.
            pen += 6 * scale;
        }
    }

    void Copy(int sx, int sy, int w, int h, int dx, int dy, bool mirror, bool keyed)
    {
        // Reads come from a snapshot, so a source that overlaps the destination is copied as it
        // was before the copy began.
        IndexedPicture from = m_canvas;
        // Only the pixels that land on the canvas.
        const Span is = Clip(-int64_t{dx}, int64_t{m_canvas.width}, w), js = Clip(-int64_t{dy}, int64_t{m_canvas.height}, h);
        if (!Spend(is.Size() * js.Size())) return;
        for (int j = int(js.from); j < js.to; ++j)
            for (int i = int(is.from); i < is.to; ++i) {
                uint8_t c = from.At(sx + (mirror ? w - 1 - i : i), sy + j);
                // With keyed set, colour 0 in the source leaves the destination unchanged.
                if (keyed && c == 0) continue;
                m_canvas.Set(dx + i, dy + j, c);
            }
    }

    void ArtRow(const std::string& line)
    {
        int x = m_artX;
        for (char ch : line) {
            if (ch == '\r') break;
            if (ch != '.' && ch != ' ') {
                auto it = m_keys.find(ch);
                if (it == m_keys.end()) {
                    Fail(std::string("no key for '") + ch + "'");
                    return;
                }
                // Each character fills a block of scale x scale pixels at m_artX + column * scale,
                // placed m_artRows * scale below m_artY.
                Rect(x, m_artY + m_artRows * m_artScale, m_artScale, m_artScale, it->second);
            }
            x += m_artScale;
        }
        // A row counts even when it is empty, so blank lines move the following rows down.
        ++m_artRows;
    }

    void Command(const std::string& cmd, std::istringstream& words)
    {
        std::vector<int> v;
        auto need = [&](size_t n, size_t required) {
            // Resets v to n zeros, so any numbers that are optional and not given read as 0.
            v.assign(n, 0);
            return Ints(words, v, required);
        };
        if (cmd == "size") {
            if (!need(2, 2)) return;
            if (m_canvas.width != 0) return Fail("size given twice");
            if (v[0] < 1 || v[1] < 1 || v[0] > kMaxSide || v[1] > kMaxSide) return Fail("size out of range");
            // The canvas starts out all colour 0.
            m_canvas = IndexedPicture(v[0], v[1], 0);
        } else if (cmd == "fill") {
            if (need(1, 1) && Color(v[0])) Rect(0, 0, m_canvas.width, m_canvas.height, v[0]);
        } else if (cmd == "rect") {
            if (need(5, 5) && Color(v[4])) Rect(v[0], v[1], v[2], v[3], v[4]);
        } else if (cmd == "frame") {
            v.assign(6, 0);
            v[5] = 1;
            if (!Ints(words, v, 5) || !Color(v[4])) return;
            // Four edge strips of thickness t, with a default of 1. The corners are drawn and
            // charged twice.
            int t = std::max(1, v[5]);
            Rect(v[0], v[1], v[2], t, v[4]);
            Rect(v[0], v[1] + v[3] - t, v[2], t, v[4]);
            Rect(v[0], v[1], t, v[3], v[4]);
            Rect(v[0] + v[2] - t, v[1], t, v[3], v[4]);
        } else if (cmd == "vgrad" || cmd == "hgrad") {
            if (need(6, 6) && Color(v[4]) && Color(v[5])) Ramp(v[0], v[1], v[2], v[3], v[4], v[5], cmd == "vgrad");
        } else if (cmd == "disc") {
            if (need(4, 4) && Color(v[3])) Ellipse(v[0], v[1], v[2], v[2], v[3]);
        } else if (cmd == "ring") {
            v.assign(5, 0);
            v[4] = 1;
            if (Ints(words, v, 4) && Color(v[3])) Ring(v[0], v[1], v[2], v[3], std::max(1, v[4]));
        } else if (cmd == "ellipse") {
            if (need(5, 5) && Color(v[4])) Ellipse(v[0], v[1], v[2], v[3], v[4]);
        } else if (cmd == "line") {
            v.assign(6, 0);
            v[5] = 1;
            if (Ints(words, v, 5) && Color(v[4])) Line(v[0], v[1], v[2], v[3], v[4], std::max(1, v[5]));
        } else if (cmd == "checker") {
            if (!need(7, 7) || !Color(v[5]) || !Color(v[6])) return;
            if (v[4] < 1) return Fail("checker squares need a size");
            const Span is = Clip(-int64_t{v[0]}, int64_t{m_canvas.width}, v[2]);
            const Span js = Clip(-int64_t{v[1]}, int64_t{m_canvas.height}, v[3]);
            if (!Spend(is.Size() * js.Size())) return;
            for (int j = int(js.from); j < js.to; ++j)
                for (int i = int(is.from); i < is.to; ++i)
                    m_canvas.Set(v[0] + i, v[1] + j, uint8_t(((i / v[4] + j / v[4]) % 2) ? v[6] : v[5]));
        } else if (cmd == "noise") {
            if (!need(7, 7) || !Color(v[5]) || !Color(v[6])) return;
            // Every pixel of the area draws a number, on the canvas or not.
            if (!Spend(int64_t{std::max(v[3], 0)} * std::max(v[4], 0))) return;
            // The seed makes the pattern repeatable: each pixel takes one Between draw, in row
            // order.
            Lcg r{uint32_t(v[0])};
            for (int j = 0; j < v[4]; ++j)
                for (int i = 0; i < v[3]; ++i) m_canvas.Set(v[1] + i, v[2] + j, uint8_t(r.Between(v[5], v[6])));
        } else if (cmd == "dots") {
            if (!need(8, 8) || !Color(v[6]) || !Color(v[7])) return;
            // The area sides are divisors in the modulo below, so each must be at least 1.
            if (v[1] < 0 || v[4] < 1 || v[5] < 1) return Fail("dots need a count and an area");
            // Each dot is charged once and takes three draws: x, y and colour.
            if (!Spend(v[1])) return;
            Lcg r{uint32_t(v[0])};
            for (int k = 0; k < v[1]; ++k) {
                int x = v[2] + r.Next() % v[4];
                int y = v[3] + r.Next() % v[5];
                m_canvas.Set(x, y, uint8_t(r.Between(v[6], v[7])));
            }
        } else if (cmd == "recolor") {
            if (!need(6, 6) || !Color(v[4]) || !Color(v[5])) return;
            const Span xs = Clip(v[0], v[2], m_canvas.width), ys = Clip(v[1], v[3], m_canvas.height);
            if (!Spend(xs.Size() * ys.Size())) return;
            for (int64_t j = ys.from; j < ys.to; ++j)
                for (int64_t i = xs.from; i < xs.to; ++i)
                    if (m_canvas.At(int(i), int(j)) == v[4]) m_canvas.Set(int(i), int(j), uint8_t(v[5]));
        } else if (cmd == "copy") {
            if (!need(6, 6)) return;
            bool mirror = false, keyed = false;
            std::string flag;
            // The flags follow the six numbers and may come in any order or repeat.
            while (words >> flag) {
                if (flag == "mirror") {
                    mirror = true;
                } else if (flag == "keyed") {
                    keyed = true;
                } else {
                    return Fail("copy takes mirror or keyed, not '" + flag + "'");
                }
            }
            Copy(v[0], v[1], v[2], v[3], v[4], v[5], mirror, keyed);
        } else if (cmd == "text") {
            v.assign(4, 0);
            if (!Ints(words, v, 4) || !Color(v[3])) return;
            if (v[2] < 1 || v[2] > 64) return Fail("text scale out of range");
            std::string rest;
            // The rest of the line is the text. A '#' has already cut the line, so text cannot
            // contain '#'.
            std::getline(words, rest);
            Text(v[0], v[1], v[2], v[3], Trim(rest));
        } else if (cmd == "key") {
            std::string ch;
            if (!(words >> ch) || ch.size() != 1) return Fail("key needs one character");
            if (!need(1, 1) || !Color(v[0])) return;
            // A later key for the same character replaces the earlier one.
            m_keys[ch[0]] = v[0];
        } else if (cmd == "art") {
            v.assign(3, 0);
            v[2] = 1;
            if (!Ints(words, v, 2)) return;
            if (v[2] < 1 || v[2] > 64) return Fail("art scale out of range");
            // x and y are required and the scale defaults to 1. Setting m_artRows to 0 opens the
            // block.
            m_artX = v[0], m_artY = v[1], m_artScale = v[2], m_artRows = 0;
        } else {
            Fail("unknown command '" + cmd + "'");
        }
    }

    IndexedPicture& m_canvas;
    // Maps each art character to its palette colour.
    std::map<char, int> m_keys;
    // Counts every line read, including art rows and blank lines.
    int m_line = 0;
    int m_artRows = -1;  // -1 outside an art block
    int m_artX = 0, m_artY = 0, m_artScale = 1;
    std::string m_error;
    int64_t m_spent = 0;
};

}  // namespace

bool RunArtScript(const std::string& text, IndexedPicture& out, std::string& error)
{
    IndexedPicture canvas;
    ArtRunner runner(canvas);
    if (!runner.Run(text, error)) return false;
    // out is assigned only on success, so a failed script leaves the caller's picture as it was.
    out = std::move(canvas);
    return true;
}

}  // namespace ulv::tool
