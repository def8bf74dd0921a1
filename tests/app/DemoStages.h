// The demo game's stages in story order, with what their scripted inputs
// (and the replays recorded from them, seed 1) clear them with. A change to
// the simulation or to the demo's data changes these: play the inputs and
// record the replays again (scripts/make-demo-replays prints the lines).
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace ulv::test {

struct DemoStage {
    const char* name;  // file base name under data\stg4
    int score;         // stage score at the clear
    int playTime;      // hundredths of a second
    int hp;            // the hero's HP at the clear
    int goalFrame;     // the frame of its input (test play, from the start) the stage is cleared at
    int resultDelay;   // frames its result screen comes later than most (a screen effect still running)
    const char* hash;  // final state hash of the shipped replay
    // The walker's way on the world map from the previous stage (from the
    // start cell for the first): direction words of one step each.
    std::vector<int> mapSteps;
    bool startsByItself;  // its menu opens when the walker arrives

    std::string ClearLine() const
    {
        return "Stage clear: score " + std::to_string(score) + ", play time " + std::to_string(playTime) +
               ", HP " + std::to_string(hp);
    }
    std::string ReplayLine() const
    {
        return "cleared score " + std::to_string(score) + " time " + std::to_string(playTime) + " hash " + hash +
               "\n";
    }
};

constexpr int kLeft = 1, kRight = 2, kUp = 4, kDown = 8;

inline const std::vector<DemoStage>& DemoStages()
{
    static const std::vector<DemoStage> stages = {
        {"c01-1", 700, 2565, 3, 1721, 0, "269bd41dd5cff594", {kRight, kRight, kRight}, false},
        {"c02-1", 2700, 4178, 3, 2678, 0, "d48e6397d5c30c96", {kRight, kRight, kRight, kRight}, false},
        {"c03-1", 1500, 1998, 3, 1370, 0, "c29b65d9bdb0811e", {kRight, kRight, kRight, kRight}, true},
        {"c04-1", 1300, 995, 3, 768, 0, "7adc1d71b76809f9", {kRight, kRight, kRight}, false},
        // Over the bridge into the second world.
        {"c05-1", 1200, 1286, 3, 1034, 0, "4d867c89baf49e87", {kRight, kDown, kDown, kDown, kLeft, kLeft}, false},
        {"c06-1", 1100, 1388, 3, 1029, 0, "fae4d4f8548618aa", {kLeft, kLeft, kLeft, kLeft}, false},
        {"c07-1", 0, 1123, 3, 845, 0, "1a509f7b81000cb8", {kLeft, kLeft, kLeft, kLeft}, false},
        {"c08-1", 5200, 1513, 2, 1230, 80, "c7a9c5a7b2f60945", {kLeft, kLeft, kLeft, kLeft}, false},
    };
    return stages;
}

// The stage's own input (its frames count from the start of a test play)
// moved to the frame its play scene starts in a longer run, and cut 30
// frames after its goal, while the clear caption shows and the result
// screen does not take buttons yet.
inline std::string StageInputFrom(const DemoStage& stage, int start)
{
    const int cut = stage.goalFrame + 30;
    std::ifstream in(std::string(ULVORAN_GAME_SOURCE) + "/input/" + stage.name + ".input");
    std::string s, line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (std::stoi(line) >= cut) break;
        s += std::to_string(std::stoi(line) + start) + line.substr(line.find(' ')) + "\n";
    }
    return s + std::to_string(start + cut) + " 0 0\n";
}

inline const DemoStage& DemoStageNamed(const std::string& name)
{
    for (const DemoStage& s : DemoStages())
        if (name == s.name) return s;
    return DemoStages().front();
}

}  // namespace ulv::test
