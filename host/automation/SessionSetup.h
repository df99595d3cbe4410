#pragma once
// The `setup` lines at the top of a script: how the game was started when
// the session was recorded (the frame size, the random seed, the store as it
// was, the level routed to), so that `cradle --headless --script FILE`
// starts the same game without any option. What the command line gives
// explicitly wins over a setup line, so a developer can still try a
// recording with another seed or store.
//
//   setup size WxH       as --size
//   setup seed N         as --seed
//   setup level N        as --level
//   setup store JSON     the store's contents at the start, one JSON object
//                        on the line; the run's fresh temporary store starts
//                        with them (ignored with --store FILE)
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/shared/LaunchOptions.h"

struct SessionSetup {
    std::optional<std::pair<int, int>> size;
    std::optional<uint32_t> seed;
    std::optional<int> level;
    std::optional<std::string> store;  // compact JSON text of an object
};

// Checks one setup line's item ("size", "seed", "level" or "store") and its
// value; empty when good, else what is wrong.
std::string checkSetupItem(std::string_view item, std::string_view value);

// Gathers the setup lines of a script file. Setup lines must come before
// every other command (the game starts before the first one runs); a setup
// line after one is reported with its number in `problem`, and `badLine`.
SessionSetup gatherSetup(const std::vector<std::string>& lines, std::string& problem, int& badLine);

// Fills what the command line left unsaid.
void applySetup(const SessionSetup& setup, LaunchOptions& options);
