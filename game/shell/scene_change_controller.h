#pragma once
// The scene changer: one loading screen that lives for the whole run. It covers the screen, loads
// the next scene in the background while a progress bar fills, and uncovers the new scene. A few
// backward moves load "WashroomSelection" directly, without the loading screen.
//
// Layout of the loading-screen object (the operations find these by child index):
//   child 0                      the cover, a full-screen raw image; a raycast target while a
//                                change runs, so it then swallows every touch
//   child 0 / child 0            a panel on the cover (an image)
//   child 0 / child 0 / child 0  the progress bar, an image whose fill amount shows the progress
// The object should carry its own canvas, drawn above every other (an overlay canvas with a high
// sorting order), since it is kept across loads and must cover every later scene.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/run_reset.h"
#include "engine/core/scene.h"
#include "engine/time/routine.h"

namespace eng {
class Graphic;
class Image;
}  // namespace eng

namespace game {

inline constexpr const char* kMainMenuScene = "MainMenu";
inline constexpr const char* kWashroomSelectionScene = "WashroomSelection";

class SceneChangeController : public eng::Component {
public:
    // The single live scene changer; every caller reaches it through this.
    static inline eng::RunLong<eng::Handle<SceneChangeController>> scenechanger{};

    // The background load of the change under way (or of the last one).
    std::shared_ptr<eng::AsyncOperation> operation;

    void OnStart() override;

    // Starts a change to `LoadLevelName` on the live scene changer. `isGoingBack` marks a move
    // towards the menus; the change itself is the same either way.
    void LoadLevel(std::string LoadLevelName, bool isGoingBack);
    // The same, going forward, for buttons bound in the content.
    void LoadLevel(std::string LoadLevelName);
    // The change routine: cover, load in the background, uncover, Reset.
    eng::Routine LoadAsynchronously(std::string LevelName);
    // Puts the loading screen back at rest: bar empty, cover and panel transparent, cover not
    // catching touches, bar opaque.
    void Reset();

    // A change is covering, loading or uncovering.
    bool IsChanging() const;
    // A change has loaded its scene and only the cover's fade-out is left; a new change or a
    // direct load may then go ahead.
    bool IsUncovering() const;

    // The live scene changer, or nullptr.
    static SceneChangeController* Live() { return scenechanger->Get(); }
    // A change through the live scene changer. Without one (a scene started on its own), the
    // scene is loaded directly so that the player still gets there.
    static void Change(const std::string& sceneName, bool isGoingBack);
    // Loads a scene at once, without the loading screen (the backward moves to
    // "WashroomSelection"). False when nothing was loaded.
    static bool LoadDirectly(const std::string& sceneName);

private:
    eng::Graphic* Cover() const;
    eng::Graphic* Panel() const;
    eng::Image* Bar() const;

    // Stops the change under way; only called while it uncovers.
    void CancelUncover();

    eng::RoutineHandle m_change;
    bool m_uncovering = false;
};

}  // namespace game
