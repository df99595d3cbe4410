// An automation script as the headless game reads it: the file split into
// lines, each line checked and split into its command. Every line must come
// out as skipped, a command or an error with a message, never a crash; the
// setup lines at the top (a recorded session's start) are gathered as the
// runner gathers them.
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "host/automation/ScriptCommand.h"
#include "host/automation/ScriptSource.h"
#include "host/automation/SessionSetup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScriptSource source(fuzz::writeScratch("play.script", data, size));
    if (!source.error().empty()) return 0;
    while (auto line = source.nextLine()) {
        ParsedLine parsed = parseScriptLine(*line, source.lineNumber());
        if (parsed.kind == ParsedLine::Error && parsed.error.empty()) std::abort();
        if (parsed.kind == ParsedLine::Command && parsed.command.line != source.lineNumber()) std::abort();
    }
    std::string problem;
    int badLine = 0;
    SessionSetup setup = gatherSetup(source.fileLines(), problem, badLine);
    LaunchOptions options;
    applySetup(setup, options);
    return 0;
}
