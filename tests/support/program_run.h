#pragma once
// The real program run by an end-to-end test: the shipped game's description and a run whose log
// stays out of the test's output (the trace file keeps what the run said).
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "tests/support/trace_records.h"

namespace testsupport {

// The game as the program describes it, starting at the first scene of a settings file.
inline eng::GameDescription ShippedGame(const std::filesystem::path& settings = std::filesystem::path(WR_SOURCE_DIR) /
                                                                                 "content/settings.json") {
    eng::GameDescription game;
    game.programName = "washroom";
    game.firstScene = ReadJson(settings).value("firstScene", "");
    return game;
}

// Runs the program with its log echo off, and on again however the run ends.
inline int RunQuietly(const std::vector<std::string>& args, const eng::GameDescription& game) {
    struct EchoOff {
        EchoOff() { eng::SetLogEcho(false); }
        ~EchoOff() { eng::SetLogEcho(true); }
    } echoOff;
    return eng::RunApp(args, game);
}

}  // namespace testsupport
