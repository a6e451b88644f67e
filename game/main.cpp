// The game's program: the runtime's app with the game's own components and content.
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/platform/desktop_link_opener.h"
#include "engine/platform/platform.h"
#include "game/decoration/desktop_picture_services.h"
#include "game/shell/desktop_installed_apps.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    eng::GameDescription game;
    game.programName = "washroom";
    // The first scene is the content's "firstScene" setting.
    game.install = [](const eng::AppOptions& options) {
        // Headless runs get their back ends from the app (recording, with the gallery under
        // --data-dir), so scripted runs do not depend on what this machine has installed.
        if (options.headless) return;
        game::UseDesktopInstalledApps();
        game::UseDesktopPictureServices();
        eng::Platform::SetLinkOpener(std::make_shared<eng::DesktopLinkOpener>());
    };
    return eng::RunApp(args, game);
}
