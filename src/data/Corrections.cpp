/*
 * Keeps, for each thread, the current correction log and a stack of place names. A cCorrectionLog
 * makes itself current and restores the outer one when destroyed, so nested logs shadow each
 * other. Place objects push one level and pop it in their destructor, so they must be scoped. The
 * note functions format into a 512-byte buffer and do nothing without a log.
 */
#include "data/Corrections.h"

#include <cstdarg>
#include <cstdio>

namespace ulv {

namespace {

thread_local cCorrectionLog* t_log = nullptr;
thread_local std::vector<std::string> t_places;

}  // namespace

cCorrectionLog::cCorrectionLog() : m_outer(t_log)
{
    t_log = this;
}

cCorrectionLog::~cCorrectionLog()
{
    t_log = m_outer;
}

cCorrectionPlace::cCorrectionPlace(std::string name)
{
    t_places.push_back(std::move(name));
}

cCorrectionPlace::cCorrectionPlace(const char* list, size_t index)
{
    // Without a log the name is not built, but an empty level is still pushed so that the
    // destructor's pop stays balanced.
    t_places.push_back(t_log ? std::string(list) + "[" + std::to_string(index) + "]" : std::string());
}

cCorrectionPlace::~cCorrectionPlace()
{
    t_places.pop_back();
}

bool CorrectionsWanted()
{
    return t_log != nullptr;
}

namespace {

void AddNote(bool broken, const char* text)
{
    std::string place;
    for (const std::string& p : t_places) {
        if (p.empty()) continue;
        // Example: "vPutChara[3]" then "vFlow[1]" gives "vPutChara[3].vFlow[1]". A level starting
        // with '[' gets no dot, and empty levels are skipped.
        if (!place.empty() && p[0] != '[') place += '.';
        place += p;
    }
    t_log->Add(broken, place.empty() ? std::string(text) : place + ": " + text);
}

}  // namespace

void NoteCorrection(const char* fmt, ...)
{
    if (!t_log) return;
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    AddNote(false, buf);
}

void NoteBrokenReference(const char* fmt, ...)
{
    if (!t_log) return;
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    AddNote(true, buf);
}

}  // namespace ulv
