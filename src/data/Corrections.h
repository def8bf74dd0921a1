// The values that loading had to correct (a reference outside its list, a
// size beyond the labels' range). The player only repairs them; the data
// tools' check switches the log on to tell the author what was wrong and
// where. Places nest: "vPutChara[3]" inside "vFlow[1]" reads
// "vPutChara[3].vFlow[1]".
#pragma once

#include "core/Report.h"

#include <string>
#include <vector>

namespace ulv {

// Collects the corrections of this thread while it lives.
class cCorrectionLog {
public:
    cCorrectionLog();
    ~cCorrectionLog();
    cCorrectionLog(const cCorrectionLog&) = delete;
    cCorrectionLog& operator=(const cCorrectionLog&) = delete;

    struct Line {
        bool broken;  // a reference to something that does not exist
        std::string text;
    };
    const std::vector<Line>& Lines() const { return m_lines; }
    void Add(bool broken, std::string text) { m_lines.push_back({broken, std::move(text)}); }

private:
    std::vector<Line> m_lines;
    cCorrectionLog* m_outer;
};

// One level of the place named in the notes while it lives.
class cCorrectionPlace {
public:
    explicit cCorrectionPlace(std::string name);
    cCorrectionPlace(const char* list, size_t index);
    ~cCorrectionPlace();
    cCorrectionPlace(const cCorrectionPlace&) = delete;
    cCorrectionPlace& operator=(const cCorrectionPlace&) = delete;
};

// True while a log collects (the notes are cheap to skip otherwise).
bool CorrectionsWanted();
// One correction at the current place: "place: text".
void NoteCorrection(const char* fmt, ...) ULV_PRINTF(1, 2);
// A reference to a palette or database entry that does not exist (which
// loading then corrects).
void NoteBrokenReference(const char* fmt, ...) ULV_PRINTF(1, 2);

}  // namespace ulv
