/*
 * Keeps the report and trace logs in one lock-guarded state. Each entry point formats its
 * arguments with VFormat, then, depending on its level, passes the text to the trace writer, the
 * report writer and the error box. Every line opens the file, appends and closes it again, so no
 * file stays open between calls.
 */
#include "core/Report.h"

#include "core/Process.h"
#include "platform/FileSystem.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace ulv {

namespace {

struct LogState {
    std::mutex mutex;
    std::string reportPath;
    std::string tracePath = "EC_Game.txt";
    bool traceEnabled = false;
    bool traceStarted = false;
    std::function<void(const std::string&)> errorBox;
};

LogState& State()
{
    static LogState s;
    return s;
}

std::string VFormat(const char* fmt, va_list ap)
{
    va_list copy;
    va_copy(copy, ap);
    // A measuring pass runs on a copy, because vsnprintf consumes the va_list it is given.
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    // An empty result and a format error both give an empty string.
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    // The extra byte is for the terminator, which vsnprintf writes into the string's own
    // terminating slot.
    std::vsnprintf(out.data(), out.size() + 1, fmt, ap);
    return out;
}

void AppendLine(const std::string& path, const std::string& text, const char* mode = "ab")
{
    if (path.empty()) return;
    FILE* f = OpenRegularFile(path, mode);
    if (!f) return;  // a log that cannot be opened is skipped
    std::fwrite(text.data(), 1, text.size(), f);
    std::fputc('\n', f);
    std::fclose(f);
}

void WriteReport(const std::string& text)
{
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    AppendLine(s.reportPath, text);
}

void WriteTrace(const std::string& text)
{
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.traceEnabled) return;
    // The first trace line after SetTraceFile truncates the file ("wb"); later lines append.
    AppendLine(s.tracePath, text, s.traceStarted ? "ab" : "wb");
    s.traceStarted = true;
}

}  // namespace

bool ReportOpen(const std::string& path)
{
    if (path.empty()) {  // closes the report: later lines go nowhere
        std::lock_guard lock(State().mutex);
        State().reportPath.clear();
        return true;
    }
    // The file is created or truncated only to test that it can be opened. On failure the previous
    // report path stays in use.
    FILE* f = OpenRegularFile(path, "wb");
    if (!f) return false;
    std::fclose(f);
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.reportPath = path;
    return true;
}

const std::string& ReportPath()
{
    return State().reportPath;
}

std::string Format(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::string s = VFormat(fmt, ap);
    va_end(ap);
    return s;
}

void Report(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::string s = VFormat(fmt, ap);
    va_end(ap);
    WriteReport(s);
}

void ReportTrace(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::string s = VFormat(fmt, ap);
    va_end(ap);
    WriteTrace(s);
    WriteReport(s);
}

void ReportError(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::string s = VFormat(fmt, ap);
    va_end(ap);
    WriteTrace(s);
    WriteReport(s);
    ErrorBox(s);
}

void Trace(const char* fmt, ...)
{
    // Checking first skips the formatting work while the trace is off.
    if (!State().traceEnabled) return;
    va_list ap;
    va_start(ap, fmt);
    std::string s = VFormat(fmt, ap);
    va_end(ap);
    WriteTrace(s);
}

void SetTraceFile(const std::string& path, bool enabled)
{
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.tracePath = path;
    s.traceEnabled = enabled;
    s.traceStarted = false;
}

void ErrorBox(const std::string& text)
{
    std::function<void(const std::string&)> box;
    {
        LogState& s = State();
        std::lock_guard lock(s.mutex);
        box = s.errorBox;
    }
    // The handler runs after the lock is released, so a handler that reports or traces does not
    // block on the non-recursive mutex.
    if (box) box(text);
}

void SetErrorBoxHandler(std::function<void(const std::string&)> handler)
{
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.errorBox = std::move(handler);
}

void ReportIndexError(long long index, long long count, long long elemSize, bool linked)
{
    // linked chooses the "L" form of the line over the "V" form.
    ReportTrace(linked ? "err L[%lld] ( %lld , %lld )" : "err V[%lld] ( %lld , %lld )", index, count, elemSize);
    PostClose();
}

}  // namespace ulv
