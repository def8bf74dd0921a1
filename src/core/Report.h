// The report log "Report_Game.txt" (what failed to load, the display mode,
// the machine) and the developer trace channel, which stays switched off.
// Every line ends with a line feed; lines from different threads never mix.
#pragma once

#include <functional>
#include <string>

#define ULV_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

namespace ulv {

// Creates or truncates the report file; false when it cannot be created.
// An empty path closes the report.
bool ReportOpen(const std::string& path);
const std::string& ReportPath();

// Formats with printf rules. Formats are always literals of the program;
// texts from data files are passed as "%s" arguments.
std::string Format(const char* fmt, ...) ULV_PRINTF(1, 2);

// report(format, ...): one line appended to the report.
void Report(const char* fmt, ...) ULV_PRINTF(1, 2);
// report and trace: the same line also to the trace channel.
void ReportTrace(const char* fmt, ...) ULV_PRINTF(1, 2);
// report, trace and error box: also shown to the player (caption "エラー").
void ReportError(const char* fmt, ...) ULV_PRINTF(1, 2);
// The trace channel ("EC_Game.txt"); discarded while switched off.
void Trace(const char* fmt, ...) ULV_PRINTF(1, 2);
void SetTraceFile(const std::string& path, bool enabled);

// Shows an error box with caption "エラー" (the handler is set by the app).
void ErrorBox(const std::string& text);
void SetErrorBoxHandler(std::function<void(const std::string&)> handler);

// An index outside a list: "err V[%d] ( %d , %d )" to the trace and report,
// and the close of the game is requested.
void ReportIndexError(long long index, long long count, long long elemSize, bool linked = false);

}  // namespace ulv
