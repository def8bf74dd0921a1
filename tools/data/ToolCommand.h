// The subcommands of ulvoran-data. Each lives in its own file and registers
// itself with a static ToolCommand object, so a new file kind or tool adds a
// file and touches nothing else.
#pragma once

#include <string>
#include <vector>

namespace ulv::tool {

struct ToolCommand {
    using Run = int (*)(const std::vector<std::string>& args);
    ToolCommand(const char* name, const char* usage, Run run);
    const char* name;
    const char* usage;
    Run run;
};

const std::vector<const ToolCommand*>& Commands();

}  // namespace ulv::tool
