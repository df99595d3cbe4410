/*
 * Plays script lines from the page on one headless runner and returns the text each printed.
 * start() builds the runner around `out`, so it must have succeeded before command() is called;
 * command() empties `out`, plays one line and reads back what gathered there. A picture goes
 * through a temporary file and comes back inside the answer as base64.
 */
#include "host/web/PageAutomation.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>

#include "engine/render/sdl/RenderDevice.h"
#include "host/shared/LaunchOptions.h"
#include "host/automation/ScriptCommand.h"

namespace {

constexpr const char* kScreenshotFile = "/tmp/page-screenshot.png";

// Three bytes become four digits of six bits, and a short last group is padded with '='. The
// single byte "M" (0x4D) gives n = 0x4D0000, digits 19 and 16, so "TQ==".
std::string base64(const std::string& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Without the cast a byte from 0x80 up could sign-extend and set bits that belong to no
        // digit of its own.
        unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
        text += digits[(n >> 18) & 63];
        text += digits[(n >> 12) & 63];
        text += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return text;
}

}  // namespace

bool PageAutomation::start(const std::vector<std::string>& arguments, std::ostream& err) {
    std::vector<std::string> flags = {"--headless", "--ack", "--script", "-"};
    flags.insert(flags.end(), arguments.begin(), arguments.end());
    ParsedOptions parsed = parseLaunchOptions(flags);
    if (!parsed.error.empty()) {
        err << "cradle: " << parsed.error << '\n';
        return false;
    }
    runner = std::make_unique<HeadlessRunner>(parsed.options, "", out, err);
    // The runner asks for SDL's offscreen driver; the page draws on its canvas.
    setenv("SDL_VIDEODRIVER", "emscripten", 1);
    return runner->start();
}

std::string PageAutomation::command(const std::string& line) {
    out.str({});
    ParsedLine parsed = parseScriptLine(line, 1);
    bool screenshot = parsed.kind == ParsedLine::Command && parsed.command.verb == Verb::Screenshot;
    runner->playLine(screenshot ? std::string("screenshot ") + kScreenshotFile : line);
    std::string answer = out.str();
    // Only a success gets the picture, put before the closing "ok" so that this stays the last
    // line; a failure goes back as printed.
    if (screenshot && answer.size() >= 3 && answer.compare(answer.size() - 3, 3, "ok\n") == 0)
        answer.insert(answer.size() - 3, screenshotLine(kScreenshotFile));
    return answer;
}

void PageAutomation::drawingRestored() { eng::RenderDevice::instance().close(); }

std::string PageAutomation::screenshotLine(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(file.c_str());
    return "data:image/png;base64," + base64(png) + '\n';
}
