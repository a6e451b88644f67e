// The game's program: the runtime's app with the game's own components and first scene.
#include <string>
#include <vector>

#include "engine/app/app.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    eng::GameDescription game;
    game.programName = "washroom";
    game.firstScene = "Splash";
    return eng::RunApp(args, game);
}
