// The kinds of data file the tools know. Each kind lives in its own file
// and registers itself with a static FileKind object: how to load a file of
// that kind into JSON (the values after loading, with every fix for older
// files) and how to build the file back from that JSON.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ulv::tool {

struct FileKind {
    // False when the file does not load; g_bNewerFile tells why.
    using Load = bool (*)(std::span<const uint8_t> bytes, nlohmann::json& record, uint32_t& version);
    // False with a message when the JSON does not describe a record.
    using Build = bool (*)(const nlohmann::json& record, std::vector<uint8_t>& bytes, std::string& error);

    // Kinds whose files carry a number or a free name ("*.stg4_NNN",
    // "StoryNN.dat") recognise a lower-case file name themselves.
    using Matches = bool (*)(const std::string& lowerFileName);

    // Loads a file (a CP932 path, from inside the game folder) as the
    // player holds it after loading it in that game, through the player's
    // own loader for the kind; false after the player's own message. Kinds
    // without one load as stored, with the game's data around them.
    using LoadInGame = bool (*)(const std::string& cp932Path, nlohmann::json& record);

    FileKind(const char* name, Load load, Build build, Matches matches = nullptr, LoadInGame inGame = nullptr);
    const char* name;  // the file name, e.g. "System.dat"
    Load load;
    Build build;
    Matches matches;
    LoadInGame inGame;
};

const std::vector<const FileKind*>& FileKinds();
// The kind called `name` (file name or kind name, any case, with or without
// its extension); null when there is none.
const FileKind* FindFileKind(const std::string& name);
// The kind of a file, from the last component of its path.
const FileKind* FileKindOfPath(const std::string& path);

// Reads a local file whole and prints errors in the tools' usual form.
bool ReadLocalFile(const std::string& path, std::vector<uint8_t>& bytes);

}  // namespace ulv::tool
