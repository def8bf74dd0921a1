// ulvoran-data verify GAME [--update] [REPLAY...]: plays the game's
// recorded play-throughs again, as a test suite for an author. Each replay's
// input is played on the stage as the game has it now (the stage file of
// the replay's name in the game's data), headless with the player beside
// this tool, and its outcome and final state hash are set against those
// recorded in GAME/replays/outcomes.txt. One line per replay; exit status 1
// when any changed or could not be played. --update writes the outcomes of
// this run as the recorded ones.
#include "ToolCommand.h"

#include "core/Paths.h"
#include "data/Record.h"
#include "input/Replay.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ulv::tool {

namespace {

namespace fs = std::filesystem;

constexpr const char* kOutcomes = "replays/outcomes.txt";

// The player to play with: $ULVORAN_PLAYER, else the one beside this tool,
// else the one on the PATH.
std::string PlayerPath()
{
    if (const char* env = std::getenv("ULVORAN_PLAYER"); env && *env) return env;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && fs::exists(self.parent_path() / "ulvoran", ec)) return (self.parent_path() / "ulvoran").string();
    return "ulvoran";
}

// The stage a replay was recorded on, from its name: the player names a
// replay after the stage file, then the challenge mark "_cNNN_N" and the
// date "__YYYY__...".
std::string StageOfReplay(const fs::path& replay)
{
    std::string stem = replay.stem().string();
    if (const size_t date = stem.find("__"); date != std::string::npos) stem.resize(date);
    const size_t mark = stem.rfind("_c");
    if (mark != std::string::npos && stem.size() - mark >= 6) {
        const std::string rest = stem.substr(mark + 2);
        auto digits = [](auto from, auto to) {
            return std::all_of(from, to, [](char c) { return c >= '0' && c <= '9'; });
        };
        if (rest.size() >= 5 && digits(rest.begin(), rest.begin() + 3) && rest[3] == '_' &&
            digits(rest.begin() + 4, rest.end()))
            stem.resize(mark);
    }
    return stem;
}

// Runs the player with `args`; its standard output, and false when it
// could not be started.
bool RunPlayer(const std::vector<std::string>& args, std::string& out, int& status)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        return false;
    }
    char buf[4096];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) out.append(buf, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return true;
}

// The outcome line the player prints at a replay's end: "cleared score S
// time T hash H" (or failed, ended).
std::string OutcomeLine(const std::string& out)
{
    std::istringstream lines(out);
    std::string line, found;
    while (std::getline(lines, line))
        if (line.find(" score ") != std::string::npos && line.find(" hash ") != std::string::npos) found = line;
    return found;
}

std::string WithoutHash(const std::string& outcome)
{
    const size_t hash = outcome.find(" hash ");
    return hash == std::string::npos ? outcome : outcome.substr(0, hash);
}

std::string HashOf(const std::string& outcome)
{
    const size_t hash = outcome.find(" hash ");
    return hash == std::string::npos ? std::string() : outcome.substr(hash + 6);
}

std::map<std::string, std::string> ReadOutcomes(const fs::path& file)
{
    std::map<std::string, std::string> outcomes;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(file.string(), bytes, size_t{16} << 20)) return outcomes;
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    std::string line;
    while (std::getline(lines, line)) {
        const size_t colon = line.rfind(": ");
        if (line.empty() || line[0] == '#' || colon == std::string::npos) continue;
        outcomes[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return outcomes;
}

bool WriteOutcomes(const fs::path& file, const std::map<std::string, std::string>& outcomes)
{
    std::string text = "# What each replay came to when it was last verified (ulvoran-data verify --update).\n";
    for (const auto& [replay, outcome] : outcomes) text += replay + ": " + outcome + "\n";
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    return WriteFileAtomic(file.string(), text);
}

// The replays of a game: those under replays/ and user_data/rpl4/.
std::vector<fs::path> GameReplays(const fs::path& game)
{
    std::vector<fs::path> found;
    for (const char* folder : {"replays", "user_data/rpl4"}) {
        std::error_code ec;
        for (fs::directory_iterator it(game / folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec) && it->path().extension().string().rfind(".rpl4", 0) == 0)
                found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// A folder the player runs in: the game's data copied (the player may
// write beside it), its media linked, its System.ini copied.
class PlayFolder {
public:
    ~PlayFolder()
    {
        std::error_code ec;
        if (!m_dir.empty()) fs::remove_all(m_dir, ec);
    }
    bool Make(const fs::path& game, std::string& error)
    {
        std::string tmpl = (fs::temp_directory_path() / "ulvoran-verify-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) {
            error = "cannot make a scratch folder";
            return false;
        }
        m_dir = tmpl;
        std::error_code ec;
        const fs::path data = fs::is_directory(game / "data", ec) ? game / "data" : game / "default";
        fs::copy(data, m_dir / "data", fs::copy_options::recursive, ec);
        if (ec) {
            error = "cannot copy " + data.string() + ": " + ec.message();
            return false;
        }
        for (const char* media : {"bmp", "wave", "bgm"})
            if (fs::exists(game / media, ec)) fs::create_directory_symlink(game / media, m_dir / media, ec);
        if (fs::exists(game / "System.ini", ec)) fs::copy_file(game / "System.ini", m_dir / "System.ini", ec);
        fs::create_directories(m_dir / "runtime", ec);
        return true;
    }
    const fs::path& Dir() const { return m_dir; }

private:
    fs::path m_dir;
};

struct Verdict {
    std::string stage;  // where the input was played
    std::string now;    // the outcome line, or why there is none
    bool played = false;
};

Verdict PlayReplay(const fs::path& replay, const fs::path& data, const PlayFolder& folder, const std::string& player)
{
    Verdict v;
    std::vector<uint8_t> bytes;
    cReplayFile file;
    if (!ReadWholeFile(replay.string(), bytes) || !ReadReplayBytes(bytes, file, nullptr)) {
        v.now = "cannot be read";
        return v;
    }
    // The input on the stage as the game has it now, when the game has the
    // stage in the version this player writes; otherwise on the stage the
    // replay carries.
    const std::string stage = StageOfReplay(replay);
    const auto current = NewestVersion((data / "stg4" / (stage + ".stg4")).string(), "stg4", PathCode::Utf8);
    std::vector<uint8_t> stageBytes;
    v.stage = "its own stage";
    if (current && current->ends_with("_" + std::to_string(DATA_VERSION)) &&
        ReadWholeFile(*current, stageBytes) && stageBytes.size() > 4) {
        bytes = WriteReplayBytes(std::span<const uint8_t>(stageBytes).subspan(4), file.recording, file.snapshot);
        v.stage = "stage " + stage;
    }
    const fs::path play = folder.Dir() / ("play.rpl4_" + std::to_string(DATA_VERSION));
    if (!WriteFileAtomic(play.string(), bytes)) {
        v.now = "cannot be written to the scratch folder";
        return v;
    }
    std::string out;
    int status = 0;
    if (!RunPlayer({player, "--game", folder.Dir().string(), "--headless", "--fast", "--replay", play.string()}, out,
                   status)) {
        v.now = "the player " + player + " cannot be started";
        return v;
    }
    v.now = OutcomeLine(out);
    v.played = !v.now.empty();
    if (!v.played) v.now = "no outcome (the player ended with status " + std::to_string(status) + ")";
    return v;
}

int Verify(const std::vector<std::string>& args)
{
    bool update = false;
    std::vector<std::string> rest;
    for (const std::string& a : args) {
        if (a == "--update") update = true;
        else rest.push_back(a);
    }
    if (rest.empty()) {
        std::fprintf(stderr, "usage: ulvoran-data verify GAME [--update] [REPLAY...]\n");
        return 2;
    }
    std::error_code ec;
    const fs::path game = fs::absolute(rest[0], ec);
    const fs::path data = fs::is_directory(game / "data", ec) ? game / "data" : game / "default";
    if (!fs::exists(data / "System.dat", ec)) {
        std::fprintf(stderr, "ulvoran-data verify: %s is no game folder (no data/System.dat or default/System.dat)\n",
                     game.string().c_str());
        return 1;
    }
    std::vector<fs::path> replays;
    for (size_t i = 1; i < rest.size(); ++i) replays.push_back(fs::absolute(rest[i], ec));
    if (rest.size() == 1) replays = GameReplays(game);
    if (replays.empty()) {
        std::printf("%s has no replays (replays/, user_data/rpl4/)\n", game.string().c_str());
        return 0;
    }
    PlayFolder folder;
    std::string error;
    if (!folder.Make(game, error)) {
        std::fprintf(stderr, "ulvoran-data verify: %s\n", error.c_str());
        return 1;
    }
    ::setenv("XDG_RUNTIME_DIR", (folder.Dir() / "runtime").c_str(), 1);
    const std::string player = PlayerPath();
    std::map<std::string, std::string> outcomes = ReadOutcomes(game / kOutcomes);
    bool changed = false;
    for (const fs::path& replay : replays) {
        const fs::path rel = replay.lexically_relative(game);
        const std::string name = rel.empty() || rel.begin()->string() == ".." ? replay.string() : rel.string();
        const Verdict v = PlayReplay(replay, data, folder, player);
        auto it = outcomes.find(name);
        const std::string recorded = it != outcomes.end() ? it->second : std::string();
        std::string verdict;
        if (!v.played) verdict = "NOT PLAYED";
        else if (recorded.empty()) verdict = "new";
        else if (WithoutHash(recorded) != WithoutHash(v.now)) verdict = "CHANGED";
        else verdict = HashOf(recorded) == HashOf(v.now) ? "hash same" : "CHANGED (hash)";
        const bool bad = !v.played || verdict.rfind("CHANGED", 0) == 0;
        changed = changed || bad;
        std::printf("%s (%s): recorded %s; now %s; %s\n", name.c_str(), v.stage.c_str(),
                    recorded.empty() ? "nothing" : WithoutHash(recorded).c_str(), WithoutHash(v.now).c_str(),
                    verdict.c_str());
        if (update && v.played) outcomes[name] = v.now;
    }
    std::fflush(stdout);
    if (update) {
        if (!WriteOutcomes(game / kOutcomes, outcomes)) {
            std::fprintf(stderr, "ulvoran-data verify: cannot write %s: %s\n", (game / kOutcomes).string().c_str(),
                         WriteErrorText(LastWriteError()).c_str());
            return 1;
        }
        std::printf("outcomes written to %s\n", (game / kOutcomes).string().c_str());
        return 0;
    }
    return changed ? 1 : 0;
}

const ToolCommand kVerify("verify",
                          "verify GAME [--update] [REPLAY...]   play the game's replays again and report what changed",
                          Verify);

}  // namespace

}  // namespace ulv::tool
