// A description of the machine for the report log: system, processor, memory
// and free disk space.
#pragma once

#include <string>
#include <vector>

namespace ulv {

struct MachineInfo {
    std::string os;        // "Linux 6.1.0-13-amd64"
    std::string cpuVendor;
    std::string cpuModel;
    int cpuMhz = 0;
    double memTotalMb = 0, memFreeMb = 0, swapTotalMb = 0, swapFreeMb = 0, diskFreeMb = 0;
};

// Reads what the system tells without waiting (no timing loops).
MachineInfo ReadMachineInfo();

}  // namespace ulv
