/*
 * Keeps a registry of file kinds and looks kinds up by kind name or by file name. Each FileKind
 * constructor appends itself to a function-local static vector, which exists on first use
 * whichever constructor runs first. All comparisons are made in lower case.
 */
#include "FileKinds.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace ulv::tool {

namespace {

std::vector<const FileKind*>& Registry()
{
    static std::vector<const FileKind*> kinds;
    return kinds;
}

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

}  // namespace

FileKind::FileKind(const char* n, Load l, Build b, Matches m, LoadInGame g)
    : name(n), load(l), build(b), matches(m), inGame(g)
{
    Registry().push_back(this);
}

const std::vector<const FileKind*>& FileKinds()
{
    return Registry();
}

const FileKind* FindFileKind(const std::string& name)
{
    std::string want = Lower(name);
    for (const FileKind* k : Registry()) {
        std::string have = Lower(k->name);
        // A name matches either the whole kind name or the part before its last dot, so "system"
        // and "SYSTEM.DAT" both find "System.dat"; a kind name with no dot is compared whole.
        if (want == have || want == have.substr(0, have.rfind('.'))) return k;
    }
    return nullptr;
}

const FileKind* FileKindOfPath(const std::string& path)
{
    const std::string file = std::filesystem::path(path).filename().string();
    // The exact name is tried first; after that each kind's own matcher is asked in registration
    // order, and the first match wins.
    if (const FileKind* k = FindFileKind(file)) return k;
    const std::string lower = Lower(file);
    for (const FileKind* k : Registry())
        if (k->matches && k->matches(lower)) return k;
    return nullptr;
}

bool ReadLocalFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    return ReadWholeFile(path, bytes);
}

}  // namespace ulv::tool
