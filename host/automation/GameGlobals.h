#pragma once
// The game-state globals by name, as the `globals` query prints them and
// `expect global` compares them: whole numbers and true/false as written,
// other numbers with two decimals, LevelScreenCurrentPosi as "X,Y".
#include <string>
#include <utility>
#include <vector>

// NAME and VALUE of every global, in a fixed order.
std::vector<std::pair<std::string, std::string>> currentGlobals();

// Empty when NAME is a global and VALUE has the form its values take,
// otherwise what is wrong.
std::string checkGlobalValue(const std::string& name, const std::string& value);

struct GlobalComparison {
    bool equal = false;
    std::string actual;
};
// Numbers are equal within half of the last printed digit (0.005), so
// what `globals` prints always passes; bools compare as true/false.
GlobalComparison compareGlobal(const std::string& name, const std::string& expected);
