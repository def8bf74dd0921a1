// The evaluator of the code language: parentheses and rand calls are
// evaluated first and replaced by their decimal values in the text; the
// text left is split at spaces into operands and operators and reduced,
// the first operator of the tightest level present at a time.
#include "behaviour/CodeLang.h"

#include "core/Report.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <vector>

namespace ulv {

namespace {

constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

int64_t Saturate32(int64_t v) { return std::clamp(v, kInt32Min, kInt32Max); }
// The 32-bit integer v is modulo 2^32: how the language's arithmetic
// overflows.
int64_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// Where an operand's value is kept; None for plain numbers and results.
enum class Store : uint8_t { None, Common, Stage, CharaVar, Status, System };

struct cStoreRef {
    Store kind = Store::None;
    int32_t index = 0;  // variable index or number, status or system value number
    cFlowChara* chara = nullptr;

    bool operator==(const cStoreRef&) const = default;
};

struct cItem {
    char op = 0;  // an operator, or 0 for an operand
    int64_t value = 0;
    cStoreRef ref;
    int64_t lo = 0, hi = 0;  // the range a written value is kept in
};

struct cFieldName {
    std::string_view name;
    int status;
    int64_t lo, hi;  // hi < 0: up to the character's maximum (hp, sp)
};

constexpr cFieldName kFields[] = {
    {"hp", STATUS_HP, 0, -1},
    {"sp", STATUS_SP, 0, -1},
    {"mhp", STATUS_MAXHP, 1, 999999},
    {"msp", STATUS_MAXSP, 1, 999999},
    {"cid", STATUS_CHARAID, 0, 99},
    {"z", STATUS_Z, 0, 7},
    {"mark", STATUS_MARK, 0, 119},
    {"sight", STATUS_SIGHT, 0, 40},
    {"power", STATUS_BODYPOWER, kVarMin, kVarMax},
    {"imp", STATUS_BODYIMPACT, -20, 20},
    {"def", STATUS_DEFENCE, 0, 999999},
    {"impd", STATUS_IMPACTRESIST, 0, 20},
    {"stop", STATUS_STOPEASE, 0, 200},
    {"getsc", STATUS_SCORE, kVarMin, kVarMax},
};

constexpr cFieldName kSystemNames[] = {
    {"time", 0, 0, 999},
    {"scrlx", 1, -480, 480},
    {"scrly", 2, -480, 480},
    {"score", 3, 0, 999999},
    {"life", 4, 0, 99},
};

constexpr std::string_view kCharaVarNames[kCharaVars] = {"v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8"};

bool IsOperator(std::string_view tok)
{
    return tok.size() == 1 && std::string_view("=+-*/%").find(tok[0]) != std::string_view::npos;
}

int Level(char op)
{
    switch (op) {
    case '*': case '/': case '%': return 2;
    case '+': case '-': return 1;
    default: return 0;  // '='
    }
}

// Its leading decimal digits with an optional sign, 0 without them; a
// number beyond int32 stops at the nearer limit.
int64_t ParseNumber(std::string_view s)
{
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int64_t v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = std::min(v * 10 + (s[i] - '0'), kInt32Max + 1);
    return Saturate32(negative ? -v : v);
}

class cEvaluator {
public:
    cEvaluator(const std::string& whole, cCodeEnv& env) : m_whole(whole), m_env(env) {}

    cCodeResult Run()
    {
        int64_t value = 0;
        if (Eval(m_whole, 0, value)) m_result.value = static_cast<int32_t>(value);
        return m_result;
    }

private:
    bool Eval(std::string text, int depth, int64_t& out);
    bool ReplaceGroups(std::string& text, int depth);
    // Leaves `open` where the call's value now begins.
    bool CallFunction(std::string& text, size_t& open, size_t close, int depth);
    bool Tokenize(const std::string& text, std::vector<cItem>& items);
    bool Operand(std::string_view tok, cItem& item);
    bool Reduce(std::vector<cItem>& items, int64_t& out);
    int64_t Read(const cStoreRef& ref) const;
    void Write(const cStoreRef& ref, int32_t value);

    bool Fail(const std::string& message)
    {
        m_result.outcome = CodeOutcome::Error;
        m_result.message = message;
        ReportError("%s", message.c_str());
        return false;
    }
    bool Stop()
    {
        m_result.outcome = CodeOutcome::Stopped;
        return false;
    }

    const std::string& m_whole;
    cCodeEnv& m_env;
    cCodeResult m_result;
};

bool cEvaluator::Eval(std::string text, int depth, int64_t& out)
{
    if (depth > kMaxCodeDepth) return Fail(Format("括弧の入れ子が深すぎます！(%s)", Cp932ToUtf8(m_whole).c_str()));
    if (!ReplaceGroups(text, depth)) return false;
    std::vector<cItem> items;
    if (!Tokenize(text, items)) return false;
    return Reduce(items, out);
}

// Finds the ")" that closes the "(" at `open`, counting nesting.
size_t MatchingClose(const std::string& text, size_t open)
{
    int nest = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == '(') ++nest;
        else if (text[i] == ')' && --nest == 0) return i;
    }
    return std::string::npos;
}

// Replaces every parenthesised part and every call by its value, the
// leftmost first, until no "(" is left.
bool cEvaluator::ReplaceGroups(std::string& text, int depth)
{
    // Nothing left of a replaced part holds a "(": the scan goes on from there.
    for (size_t open = text.find('('); open != std::string::npos; open = text.find('(', open)) {
        const size_t close = MatchingClose(text, open);
        const bool startsToken = open == 0 || text[open - 1] == ' ';
        if (!startsToken) {
            if (!CallFunction(text, open, close, depth)) return false;
            continue;
        }
        if (close == std::string::npos) return Fail("\")\"が見つかりません！");
        int64_t v = 0;
        if (!Eval(text.substr(open + 1, close - open - 1), depth + 1, v)) return false;
        text.replace(open, close - open + 1, std::to_string(v));
    }
    return true;
}

// The call whose "(" stands at `open`: the token's characters before it
// name the function. Only rand(a,b) exists; any other name is an error, so
// a text such as x(1) cannot be scanned again and again.
bool cEvaluator::CallFunction(std::string& text, size_t& open, size_t close, int depth)
{
    const size_t space = text.rfind(' ', open);
    const size_t start = space == std::string::npos ? 0 : space + 1;
    const std::string name = text.substr(start, open - start);
    const std::string shownName = Cp932ToUtf8(name);
    if (close == std::string::npos) return Fail(Format("関数 %s で\")\"が見つかりません！", shownName.c_str()));
    if (name != "rand") return Fail(Format("関数 %s が認識できません！", shownName.c_str()));

    std::vector<std::string> args;
    int nest = 0;
    size_t from = open + 1;
    for (size_t i = open + 1; i < close; ++i) {
        if (text[i] == '(') ++nest;
        else if (text[i] == ')') --nest;
        else if (text[i] == ',' && nest == 0) {
            args.push_back(text.substr(from, i - from));
            from = i + 1;
        }
    }
    args.push_back(text.substr(from, close - from));
    if (args.size() != 2) return Fail(Format("関数 %s の引数が不正です！", shownName.c_str()));
    int64_t a = 0, b = 0;
    if (!Eval(args[0], depth + 1, a) || !Eval(args[1], depth + 1, b)) return false;
    const int r = m_env.host.Random().Between(static_cast<int>(a), static_cast<int>(b));
    text.replace(start, close - start + 1, std::to_string(r));
    open = start;
    return true;
}

bool cEvaluator::Tokenize(const std::string& text, std::vector<cItem>& items)
{
    std::string_view rest(text);
    while (!rest.empty()) {
        const size_t end = rest.find(' ');
        const std::string_view tok = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (tok.empty()) continue;
        cItem item;
        if (IsOperator(tok)) item.op = tok[0];
        else if (!Operand(tok, item)) return false;
        items.push_back(item);
    }
    return true;
}

bool cEvaluator::Operand(std::string_view tok, cItem& item)
{
    cFlowChara* obj = &m_env.me;
    bool system = false;
    std::string_view name = tok;
    // A token that starts with C or S is a variable whatever follows.
    const size_t dot = tok.front() == 'C' || tok.front() == 'S' ? std::string_view::npos : tok.find('.');
    if (dot != std::string_view::npos) {
        const std::string_view prefix = tok.substr(0, dot);
        name = tok.substr(dot + 1);
        int slot = -1;
        if (prefix == "tg" || prefix == "tg1") slot = 0;
        else if (prefix == "tg2") slot = 1;
        else if (prefix == "tg3") slot = 2;
        else if (prefix == "tg4") slot = 3;
        if (slot >= 0) {
            const int32_t serial = m_env.me.FlowSet().nTarget[static_cast<size_t>(slot)];
            obj = serial == kNoTarget ? nullptr : m_env.host.FindChara(serial);
        } else if (prefix == "pl") {
            obj = m_env.host.Hero();
        } else if (prefix == "sys") {
            system = true;
        } else if (prefix != "my") {
            return Fail(Format("オブジェクト \"%s.\" が認識できません！", Cp932ToUtf8(prefix).c_str()));
        }
        if (!system && !obj) return Stop();
    }

    if (!name.empty() && (name.front() == 'C' || name.front() == 'S')) {
        const bool common = name.front() == 'C';
        const int64_t index = ParseNumber(name.substr(1));
        if (!cVariables::InRange(common ? 0 : 1, index)) {
            m_result.outcome = CodeOutcome::Error;
            m_result.message = Format("%c%lld: no such variable (0..%d)", name.front(), static_cast<long long>(index),
                                      (common ? kCommonVars : kStageVars) - 1);
            Report("code \"%s\" not run: %s", Cp932ToUtf8(m_whole).c_str(), m_result.message.c_str());
            return false;
        }
        item.ref = {common ? Store::Common : Store::Stage, static_cast<int32_t>(index), nullptr};
        item.lo = kVarMin;
        item.hi = kVarMax;
    } else if (auto s = std::find_if(std::begin(kSystemNames), std::end(kSystemNames),
                                     [&](const cFieldName& f) { return f.name == name; });
               s != std::end(kSystemNames)) {
        item.ref = {Store::System, s->status, nullptr};
        item.lo = s->lo;
        item.hi = s->hi;
    } else if (auto v = std::find(std::begin(kCharaVarNames), std::end(kCharaVarNames), name);
               v != std::end(kCharaVarNames)) {
        // The system has no character fields to refer to.
        if (system) return Fail("オブジェクトの設定エラー!");
        item.ref = {Store::CharaVar, static_cast<int32_t>(v - std::begin(kCharaVarNames) + 1), obj};
        item.lo = kVarMin;
        item.hi = kVarMax;
    } else if (auto f = std::find_if(std::begin(kFields), std::end(kFields),
                                     [&](const cFieldName& x) { return x.name == name; });
               f != std::end(kFields)) {
        if (system) return Fail("オブジェクトの設定エラー!");
        item.ref = {Store::Status, f->status, obj};
        item.lo = f->lo;
        item.hi = f->hi;
        if (f->hi < 0) {
            const int maxStatus = f->status == STATUS_HP ? STATUS_MAXHP : STATUS_MAXSP;
            item.hi = std::max<int64_t>(Read({Store::Status, maxStatus, obj}), 0);
        }
    } else {
        item.value = ParseNumber(name);
        return true;
    }
    item.value = Read(item.ref);
    return true;
}

bool cEvaluator::Reduce(std::vector<cItem>& items, int64_t& out)
{
    bool reduced = false;
    int64_t last = 0;
    for (;;) {
        size_t at = items.size();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].op && (at == items.size() || Level(items[i].op) > Level(items[at].op))) at = i;
        if (at == items.size()) break;
        const char op = items[at].op;
        if (at == 0 || at + 1 >= items.size() || items[at - 1].op || items[at + 1].op)
            return Fail(Format("演算子 \"%c\" の左右に値がありません！(%s)", op, Cp932ToUtf8(m_whole).c_str()));
        const cItem& l = items[at - 1];
        const int64_t a = l.value, b = items[at + 1].value;
        int64_t r = 0;
        switch (op) {
        case '+': r = Wrap32(a + b); break;
        case '-': r = Wrap32(a - b); break;
        case '*': r = Wrap32(a * b); break;
        case '/':
        case '%':
            if (b == 0) return Fail(Format("0除算が行われました！(%s)", Cp932ToUtf8(m_whole).c_str()));
            // In 64 bits the quotient of the lowest int32 by -1 exists; it wraps.
            r = Wrap32(op == '/' ? a / b : a % b);
            break;
        default:  // '='
            if (l.ref.kind == Store::None) return Fail("代入先が不正です！");
            r = std::clamp(b, l.lo, std::max(l.lo, l.hi));
            // Made at once: later reads see it, and an error later leaves it.
            Write(l.ref, static_cast<int32_t>(r));
            break;
        }
        cItem result;
        result.value = r;
        items[at - 1] = result;
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(at), items.begin() + static_cast<std::ptrdiff_t>(at) + 2);
        last = r;
        reduced = true;
    }
    out = reduced ? last : items.empty() ? 0 : items.front().value;
    return true;
}

int64_t cEvaluator::Read(const cStoreRef& ref) const
{
    switch (ref.kind) {
    case Store::Common: return m_env.vars.Common(ref.index);
    case Store::Stage: return m_env.vars.Stage(ref.index);
    case Store::CharaVar: return ref.chara->Vars().Get(ref.index);
    case Store::Status: return ref.chara->Status(ref.index);
    case Store::System: return m_env.target.ReadSystem(ref.index);
    default: return 0;
    }
}

void cEvaluator::Write(const cStoreRef& ref, int32_t value)
{
    switch (ref.kind) {
    case Store::Common: m_env.vars.SetCommon(ref.index, value); break;
    case Store::Stage: m_env.vars.SetStage(ref.index, value); break;
    case Store::CharaVar: ref.chara->Vars().Set(ref.index, value); break;
    case Store::Status: m_env.target.WriteStatus(*ref.chara, ref.index, value); break;
    case Store::System: m_env.target.WriteSystem(ref.index, value); break;
    default: break;
    }
}

}  // namespace

cCodeResult EvalCode(const std::string& text, cCodeEnv& env)
{
    return cEvaluator(text, env).Run();
}

}  // namespace ulv
