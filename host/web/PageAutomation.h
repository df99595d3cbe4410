#pragma once
// The page with ?automation: the headless runner on the virtual clock, fed
// one line of the script language at a time by window.cradle.command(line)
// (page.js), answered with the lines it prints, ending with "ok" or
// "fail MESSAGE" as --ack does. `screenshot FILE` answers with one more line
// before that: the PNG as a data: URL, as a page cannot write files.
#include <memory>
#include <sstream>
#include <string>

#include "host/automation/HeadlessRunner.h"

class PageAutomation {
public:
    // `arguments` are the headless flags page.js makes of the URL
    // (--size, --seed, --level, --store). False, with the reason on `err`,
    // when they are wrong or the game cannot start.
    bool start(const std::vector<std::string>& arguments, std::ostream& err);
    // The lines the command printed, each ending in '\n'.
    std::string command(const std::string& line);
    // The canvas's drawing context came back after a loss: the drawing
    // device is dropped and made again when pixels are next needed.
    void drawingRestored();

private:
    std::string screenshotLine(const std::string& file);

    std::ostringstream out;
    std::unique_ptr<HeadlessRunner> runner;
};
