/*
 * Installs the UI, tween, physics and assets modules in that order, and passes the content
 * directories on to Content as filesystem paths, keeping the order they were given.
 */
#include <filesystem>

#include "engine/app/app.h"
#include "engine/assets/assets_module.h"
#include "engine/assets/content.h"
#include "engine/physics/physics.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_system.h"

namespace eng {

void InstallRuntimeModules() {
    Ui::Install();
    Tweens::Install();
    Physics::Install();
    AssetsModule::Install();
}

void SetContentRoots(const std::vector<std::string>& dirs) {
    std::vector<std::filesystem::path> roots(dirs.begin(), dirs.end());
    Content::SetRoots(std::move(roots));
}

}  // namespace eng
