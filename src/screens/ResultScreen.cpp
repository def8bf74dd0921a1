/*
 * Runs the rankings at a stage's end. Prepare loads the tables for the play kind, Evaluate works
 * out the place each recorded value would take, Open starts the registration flow, and Frame
 * drives it each frame until it returns true. The registration object owns the phase, and Frame
 * and Handle turn its actions into a name entry, an insertion and a save. Draw reads the same
 * state to show the value panel, the F3 hint, the name entry and the ranking table of the shown
 * kind. m_places links the steps: -1 marks a kind with no new place, and only kinds at 0 or above
 * are inserted.
 */
#include "screens/ResultScreen.h"

#include "platform/InputBackend.h"
#include "core/Report.h"
#include "audio/SoundTable.h"
#include "data/GameText.h"
#include "data/PlayRecord.h"
#include "data/PlayerSettings.h"
#include "data/Record.h"
#include "data/Stage.h"
#include "data/SystemData.h"
#include "gfx/Font.h"
#include "input/InputDevice.h"
#include "screens/RankingView.h"

#include <algorithm>

namespace ulv {

namespace {

// kConfirm and kSwitchKind are bits of the menu button word; 0x72 is the Windows virtual-key code
// of F3; the panel position is in pixels.
constexpr uint16_t kConfirm = 1, kSwitchKind = 8;
constexpr int kVkF3 = 0x72;
constexpr int kPanelX = 336, kPanelY = 224;

// Counts characters of a CP932 string, where a lead byte and the byte after it count once, so "ab"
// followed by one double-byte character gives 3; Draw sizes the panel at 16 pixels per character.
int CharCount(const std::string& s)
{
    int n = 0;
    for (size_t i = 0; i < s.size(); ++i, ++n)
        if (IsCp932LeadByte(static_cast<unsigned char>(s[i]))) ++i;
    return n;
}

// An entry of the system text list that is missing or empty falls back to the built-in text,
// passed through GameText.
std::string SysText(size_t n, const char* fallback)
{
    const cSystemData& sys = SystemData();
    if (n < sys.vSysText.size() && !sys.vSysText[n].empty()) return sys.vSysText[n];
    return GameText(fallback);
}

}  // namespace

void cResultScreen::Prepare(int playKind, const std::string& key)
{
    m_playKind = playKind;
    m_key = key;
    // Only story, challenge and free play with a non-empty key load a table; any other kind gets
    // an empty ranking, and an empty key also keeps Evaluate from placing anything.
    const bool keeps = playKind >= PLAYKIND_STORY && playKind <= PLAYKIND_FREE && !key.empty();
    m_ranking = keeps ? LoadRanking(playKind, key) : cRanking{};
    m_kinds = {};
    m_values = {};
    m_places.fill(-1);
    m_newRanking = false;
    // Restarted with nothing to offer, so no registration is pending until Open decides again.
    m_registration.Start(false, NAME_MANUAL_ASK);
    m_nameEntry.reset();
    m_shownKind = -1;
}

bool cResultScreen::Evaluate(const RankValues& values, const cEdStage& stage, bool evaluate)
{
    m_values = values;
    // The kinds are recomputed even without `evaluate`, so the panel still lists the values of a
    // test play.
    m_kinds = RecordedKinds(m_playKind, &stage);
    // Cleared first so a second call keeps no place from an earlier one; with places
    // {-1,-1,0,-1,-1} the result is true.
    m_places.fill(-1);
    if (evaluate && !m_key.empty()) {
        for (size_t k = 0; k < m_kinds.size(); ++k)
            if (m_kinds[k]) m_places[k] = RankPlace(m_ranking.vTable[k], values[k]);
    }
    m_newRanking = std::any_of(m_places.begin(), m_places.end(), [](int32_t p) { return p >= 0; });
    return m_newRanking;
}

void cResultScreen::Open()
{
    m_registration.Start(m_newRanking && RankingsRecorded(m_playKind), OptionData().nNameMode);
    m_nameEntry.reset();
    // Both start cleared, so a button or F3 already held on the first frame counts as a new press.
    m_prevButtons = 0;
    m_f3Down = false;
}

// Turns a registration action into its work; only Leave returns true. AskName seeds the name entry
// with the last rank name of the play record, Register uses the option's fixed name.
bool cResultScreen::Handle(cRankRegistration::Action action)
{
    switch (action) {
    case cRankRegistration::Action::Leave: return true;
    case cRankRegistration::Action::AskName:
        m_nameEntry = std::make_unique<cNameEntry>(PlayRecord().strRankName);
        return false;
    case cRankRegistration::Action::Register: Register(OptionData().strRankName); return false;
    default: return false;
    }
}

void cResultScreen::Register(const std::string& name)
{
    Sounds().PlaySe(SE_RANKING_REGISTERED);
    for (size_t k = 0; k < m_places.size(); ++k)
        if (m_places[k] >= 0) InsertAt(m_ranking.vTable[k], m_places[k], name, m_values[k]);
    // Every placed kind is inserted first and the whole ranking is saved once; a failed save is
    // reported, but the flow still goes on to the table display.
    if (!SaveRanking(m_playKind, m_key, m_ranking)) {
        Sounds().PlaySe(SE_REFUSED);
        ReportError("ランキングを保存できませんでした！%s", DiskFullNote().c_str());
    }
    m_registration.Registered();
    // The table shown first is the first kind that placed, e.g. kind 1 for places {-1,3,-1,0,-1};
    // with none, FirstRankKind of the recorded kinds.
    const auto placed = std::find_if(m_places.begin(), m_places.end(), [](int32_t p) { return p >= 0; });
    m_shownKind = placed != m_places.end() ? static_cast<int>(placed - m_places.begin()) : FirstRankKind(m_kinds);
}

bool cResultScreen::Frame(const cInputDevice& dev, const InputBackend& keys)
{
    // Only buttons down now and not in the last frame; Confirm below tests the held word,
    // switching the kind tests this one.
    const uint16_t pressed = static_cast<uint16_t>(dev.wButton & ~m_prevButtons);
    m_prevButtons = dev.wButton;
    const bool f3 = keys.KeyDown(kVkF3);
    const bool f3Pressed = f3 && !m_f3Down;
    m_f3Down = f3;

    switch (m_registration.Current()) {
    case cRankRegistration::Phase::Naming: {
        // The entry is created on demand when the registration reaches Naming without one.
        if (!m_nameEntry) m_nameEntry = std::make_unique<cNameEntry>(PlayRecord().strRankName);
        const cNameEntry::State st = m_nameEntry->Frame(dev.wDir, dev.wButton, &keys);
        if (st == cNameEntry::State::Open) return false;
        const std::string name = m_nameEntry->Name();
        m_nameEntry.reset();
        const bool ok = st == cNameEntry::State::Done;
        // Only a completed name is kept in the play record for the next entry.
        if (ok) PlayRecord().strRankName = name;
        const cRankRegistration::Action a = m_registration.NameEntered(ok);
        if (a == cRankRegistration::Action::Register) Register(name);
        return a == cRankRegistration::Action::Leave;
    }
    case cRankRegistration::Phase::Showing:
        if (dev.wButton & kConfirm) {
            Sounds().PlaySe(SE_CONFIRM);
            return Handle(m_registration.DisplayClosed());
        }
        // Switching needs at least two recorded kinds; NextRankKind picks the next one.
        if ((pressed & kSwitchKind) && std::count(m_kinds.begin(), m_kinds.end(), true) >= 2) {
            Sounds().PlaySe(SE_RANKING_VIEW);
            m_shownKind = NextRankKind(m_kinds, m_shownKind);
        }
        return false;
    case cRankRegistration::Phase::Left: return true;
    case cRankRegistration::Phase::Result: break;
    }
    // F3 reaches here only in the Result phase; when it moves the flow elsewhere, the frame ends
    // so the same frame's Confirm does not also close it.
    if (f3Pressed) {
        if (Handle(m_registration.PressF3())) return true;
        if (m_registration.Current() != cRankRegistration::Phase::Result) return false;
    }
    if (dev.wButton & kConfirm) return Handle(m_registration.Close());
    return false;
}

void cResultScreen::Draw(DDSURFACEDATA* dst) const
{
    cFont& font = SystemFont(1);
    std::vector<std::pair<std::string, std::string>> lines;
    std::vector<int> kinds;
    // One line per recorded kind; `kinds` maps each line back to its kind for the star.
    for (int k = 0; k < kRankTables; ++k) {
        if (!m_kinds[static_cast<size_t>(k)]) continue;
        lines.emplace_back(RankKindName(k), RankValueText(k, m_values[static_cast<size_t>(k)]));
        kinds.push_back(k);
    }
    int labelChars = 0, valueChars = 0, widest = 0;
    for (const auto& [label, value] : lines) {
        labelChars = std::max(labelChars, CharCount(label));
        valueChars = std::max(valueChars, CharCount(value));
        widest = std::max(widest, CharCount(label) + CharCount(value));
    }
    int bottom = kPanelY;
    if (!lines.empty()) {
        // Width in 16-pixel columns: with labels of 6 characters and values of 8, 6+8+3 = 17
        // columns, 272 pixels; three lines give a height of 3*16+16 = 64.
        const int width = std::max(widest + 3, labelChars + valueChars + 3) * 16;
        const int height = static_cast<int>(lines.size()) * 16 + 16;
        FontWindow(font, dst, kPanelX, kPanelY, width, height);
        for (size_t i = 0; i < lines.size(); ++i) {
            const int ly = kPanelY + 8 + static_cast<int>(i) * 16;
            FontDraw(font, dst, kPanelX + 8, ly, lines[i].first);
            FontDraw(font, dst, kPanelX + 8 + (labelChars + 1) * 16, ly, lines[i].second);
            if (m_places[static_cast<size_t>(kinds[i])] >= 0)
                FontDraw(font, dst, kPanelX + 8 + (labelChars + 1 + valueChars) * 16, ly, GameText("★"));
        }
        bottom = kPanelY + height;
    }
    // The F3 hint goes under the panel, or at the panel's top when no kind was recorded.
    if (m_registration.OffersF3()) FontDraw(font, dst, kPanelX, bottom + 8, SysText(28, "F3キーでランキングへ登録"));
    if (m_nameEntry) m_nameEntry->Draw(dst);
    // The ranking table is drawn only while the Showing phase has a kind to show.
    if (m_registration.Current() == cRankRegistration::Phase::Showing && m_shownKind >= 0) {
        const size_t k = static_cast<size_t>(m_shownKind);
        DrawRankTable(dst, kRankViewX, kRankViewY, m_ranking.vTable[k], m_shownKind, m_places[k]);
        if (std::count(m_kinds.begin(), m_kinds.end(), true) >= 2)
            FontDraw(font, dst, kRankViewX + 16, kRankViewY + 330, SysText(25, "Vキーでジャンルの切り替え"));
    }
}

}  // namespace ulv
