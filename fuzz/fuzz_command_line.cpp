// The command line: the bytes cut at NUL bytes into arguments.
#include <string>
#include <vector>

#include "engine/app/command_line.h"
#include "fuzz/fuzz_target.h"

WR_FUZZ_TARGET(command_line) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.emplace_back();
        } else {
            args.back() += static_cast<char>(data[i]);
        }
    }
    (void)eng::ParseCommandLine(args);
}
