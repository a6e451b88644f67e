#pragma once
// Runs one piece of game code so that an error in it is logged and the frame goes on: one broken
// component must not end the player's game.
#include <exception>
#include <string>
#include <string_view>

#include "engine/core/log.h"

namespace eng {

template <class Fn>
void RunGuarded(std::string_view what, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        LogError(std::string(what) + " stopped on an error: " + e.what());
    } catch (...) {
        LogError(std::string(what) + " stopped on an unknown error");
    }
}

}  // namespace eng
