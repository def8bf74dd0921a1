/*
 * Fills a MachineInfo from what the kernel exposes without waiting. It uses uname for the system
 * string, the key/value lines of /proc/cpuinfo and /proc/meminfo, each handed to a callback that
 * picks its fields, and statvfs for free space. A file that cannot be opened, or a call that
 * fails, leaves its fields at their defaults.
 */
#include "platform/SystemInfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/statvfs.h>
#include <sys/utsname.h>

namespace ulv {

namespace {

std::string Trim(const char* s)
{
    while (*s == ' ' || *s == '\t') ++s;
    std::string out(s);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ' || out.back() == '\r')) out.pop_back();
    return out;
}

// The value of "key<spaces>: value" lines of a /proc file.
void ReadProcFile(const char* path, void (*take)(MachineInfo&, const std::string&, const std::string&),
                  MachineInfo& info)
{
    FILE* f = std::fopen(path, "r");
    if (!f) return;
    char line[512];
    // A line longer than 511 characters comes back in pieces, and only the pieces that hold a
    // colon are passed on.
    while (std::fgets(line, sizeof line, f)) {
        const char* colon = std::strchr(line, ':');
        if (!colon) continue;
        std::string key(line, static_cast<size_t>(colon - line));
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
        take(info, key, Trim(colon + 1));
    }
    std::fclose(f);
}

}  // namespace

MachineInfo ReadMachineInfo()
{
    MachineInfo info;
    struct utsname u;
    if (uname(&u) == 0) info.os = std::string(u.sysname) + " " + u.release + " " + u.machine;
    ReadProcFile("/proc/cpuinfo", [](MachineInfo& m, const std::string& k, const std::string& v) {
        // cpuinfo repeats these keys once per processor, so the empty and zero checks keep the
        // first processor's values.
        if (k == "vendor_id" && m.cpuVendor.empty()) m.cpuVendor = v;
        if (k == "model name" && m.cpuModel.empty()) m.cpuModel = v;
        if (k == "cpu MHz" && m.cpuMhz == 0) m.cpuMhz = std::atoi(v.c_str());
    }, info);
    ReadProcFile("/proc/meminfo", [](MachineInfo& m, const std::string& k, const std::string& v) {
        // For example, "MemTotal: 8048576 kB" gives 7860 MB, because atof stops at the unit.
        double mb = std::atof(v.c_str()) / 1024.0;  // the file counts kB
        if (k == "MemTotal") m.memTotalMb = mb;
        if (k == "MemAvailable") m.memFreeMb = mb;
        if (k == "SwapTotal") m.swapTotalMb = mb;
        if (k == "SwapFree") m.swapFreeMb = mb;
    }, info);
    struct statvfs st;
    if (statvfs(".", &st) == 0)
        info.diskFreeMb = static_cast<double>(st.f_bavail) * static_cast<double>(st.f_frsize) / 1048576.0;
    return info;
}

}  // namespace ulv
