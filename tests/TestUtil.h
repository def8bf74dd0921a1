// Helpers shared by the tests: a scratch folder that is removed afterwards,
// and small file helpers.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace ulv::test {

class TempDir {
public:
    TempDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ulvoran-test-XXXXXX").string();
        char* made = mkdtemp(tmpl.data());
        m_path = made ? made : tmpl;
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// Runs the body with the current folder set to `dir`, restoring it afterwards.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::filesystem::path& dir) : m_old(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir);
    }
    ~ScopedCwd()
    {
        std::error_code ec;
        std::filesystem::current_path(m_old, ec);
    }

private:
    std::filesystem::path m_old;
};

inline void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

#ifdef ULVORAN_DEMO_GAME
// Makes `to` the demo game as a player has it after its first start: the
// default data copied to data/, the pictures, sounds and music, and the
// start-up settings (no saves, no replays).
inline void CopyDemoGame(const std::filesystem::path& to)
{
    namespace fs = std::filesystem;
    const fs::path demo = ULVORAN_DEMO_GAME;
    fs::copy(demo / "default", to / "data", fs::copy_options::recursive);
    for (const char* media : {"bmp", "wave", "bgm"}) fs::copy(demo / media, to / media, fs::copy_options::recursive);
    fs::copy_file(demo / "System.ini", to / "System.ini");
}
#endif

}  // namespace ulv::test
