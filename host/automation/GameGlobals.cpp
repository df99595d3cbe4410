/*
 * Shows the game's global variables to scripts as text and compares them with expected text. table
 * wraps each entry of gameGlobals once in a Global whose read function returns one or two numbers,
 * taken from the variable at the moment of the call. Printing goes through render and checking
 * through expectedNumbers, both led by the entry's Kind, so a new kind has to be handled in both.
 */
#include "host/automation/GameGlobals.h"

#include <cmath>
#include <functional>
#include <type_traits>
#include <variant>

#include "game/shell/Globals.h"
#include "host/automation/TextFormat.h"

namespace {

enum class Kind { Whole, Bool, Real, Point };

struct Global {
    const char* name;
    Kind kind;
    std::function<std::vector<double>()> read;
};

// The game's table, seen as numbers.
Global viewOf(const GameGlobal& g) {
    return std::visit(
        [&g](auto* where) -> Global {
            using T = std::remove_pointer_t<decltype(where)>;
            // The type behind the pointer picks the Kind. The last branch takes whatever the
            // others leave, so a new type in the variant that is not a whole number needs a branch
            // of its own before it.
            if constexpr (std::is_same_v<T, bool>)
                return {g.name, Kind::Bool, [where] { return std::vector<double>{*where ? 1.0 : 0.0}; }};
            else if constexpr (std::is_same_v<T, float>)
                return {g.name, Kind::Real, [where] { return std::vector<double>{*where}; }};
            else if constexpr (std::is_same_v<T, eng::Vec2>)
                return {g.name, Kind::Point, [where] { return std::vector<double>{where->x, where->y}; }};
            else
                return {g.name, Kind::Whole, [where] { return std::vector<double>{double(*where)}; }};
        },
        g.where);
}

const std::vector<Global>& table() {
    // Built at first use and kept; the entries hold pointers to the variables, not their values,
    // so the table does not go stale as the game plays.
    static const std::vector<Global> globals = [] {
        std::vector<Global> view;
        for (const GameGlobal& g : gameGlobals()) view.push_back(viewOf(g));
        return view;
    }();
    return globals;
}

const Global* findGlobal(const std::string& name) {
    for (const Global& g : table())
        if (name == g.name) return &g;
    return nullptr;
}

std::string render(const Global& g) {
    std::vector<double> v = g.read();
    switch (g.kind) {
    case Kind::Whole: return std::to_string(static_cast<long long>(v[0]));
    case Kind::Bool: return v[0] != 0 ? "true" : "false";
    case Kind::Real: return fixed2(v[0]);
    case Kind::Point: return fixed2(v[0]) + "," + fixed2(v[1]);
    }
    return {};
}

// The numbers an expected value stands for; empty when it has the wrong form.
std::vector<double> expectedNumbers(Kind kind, const std::string& text) {
    if (kind == Kind::Bool) {
        if (text == "true") return {1};
        if (text == "false") return {0};
        return {};
    }
    // Both halves must be numbers: "-32.67,0" gives -32.67 and 0, while a text with no comma gives
    // an empty list.
    if (kind == Kind::Point) {
        size_t comma = text.find(',');
        if (comma == std::string::npos) return {};
        auto x = parseNumber(std::string_view(text).substr(0, comma));
        auto y = parseNumber(std::string_view(text).substr(comma + 1));
        if (!x || !y) return {};
        return {*x, *y};
    }
    auto n = parseNumber(text);
    return n ? std::vector<double>{*n} : std::vector<double>{};
}

std::string knownNames() {
    std::string names;
    for (const Global& g : table()) names += (names.empty() ? "" : ", ") + std::string(g.name);
    return names;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> currentGlobals() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const Global& g : table()) out.emplace_back(g.name, render(g));
    return out;
}

std::string checkGlobalValue(const std::string& name, const std::string& value) {
    const Global* g = findGlobal(name);
    if (!g) return "unknown global \"" + name + "\"; the globals are " + knownNames();
    if (!expectedNumbers(g->kind, value).empty()) return {};
    switch (g->kind) {
    case Kind::Bool: return name + " is true or false, not \"" + value + "\"";
    case Kind::Point: return name + " is written X,Y (such as -32.67,0), not \"" + value + "\"";
    default: return name + " is a number, not \"" + value + "\"";
    }
}

GlobalComparison compareGlobal(const std::string& name, const std::string& expected) {
    GlobalComparison result;
    const Global* g = findGlobal(name);
    if (!g) return result;
    result.actual = render(*g);
    std::vector<double> want = expectedNumbers(g->kind, expected);
    std::vector<double> have = g->read();
    // The counts differ when the expected text has the wrong form and gave no numbers; the result
    // is then unequal, with the actual value filled in.
    if (want.size() != have.size()) return result;
    result.equal = true;
    // An actual 1.234 is 0.004 away from an expected 1.23 and passes; 1.24 is 0.006 away and does
    // not. The 1e-9 absorbs rounding error when the gap is exactly half a digit.
    for (size_t i = 0; i < want.size(); ++i)
        if (std::abs(want[i] - have[i]) > 0.005 + 1e-9) result.equal = false;
    return result;
}
