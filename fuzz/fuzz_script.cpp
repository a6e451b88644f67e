// Scripts of the headless driver: any bytes as a script file, read and checked.
#include <string>

#include "engine/app/script.h"
#include "engine/input/scripted_input.h"
#include "fuzz/fuzz_target.h"

WR_FUZZ_TARGET(script) {
    const auto path = fuzz::WriteScratch("script.json", data, size);
    eng::ScriptedInput input;
    eng::ScriptRunner runner(input);
    std::string error;
    (void)runner.LoadFile(path.string(), error);
}
