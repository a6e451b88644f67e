/*
 * Keeps reset callbacks in a list built on first use, so statics in other files can register
 * during start-up.
 */
#include "engine/core/run_reset.h"

#include <vector>

namespace eng {

namespace {
std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> r;
    return r;
}
}  // namespace

void RunReset::Register(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

void RunReset::ResetAll() {
    for (auto& r : Resets()) r();
}

}  // namespace eng
