/*
 * Makes one plaster stroke along a path while the cement image fills with the stroke's progress.
 * Work sets up the approach and the stroke, and UPDATE_VALUE receives the progress; at 1 it sends
 * the trowel out and calls Finish.
 */
#include "game/instruments/plaster_controller.h"

#include "engine/core/registry.h"

namespace game {

const AutomaticProfile PlasterController::kProfile = {
    .instrumentName = "Plaster",
    .reach = 1.2f,
    .sound = nullptr,
    .tilt = 0,
    .approachEase = eng::Ease::Linear,
    .release = AutomaticProfile::Return::AfterPause,
    .framesPerSprite = 0,
    .animatesWhileHeld = false,
    .doneWhenWorkStarts = true,
    .spriteBackOnRelease = false,
};

void PlasterController::Work() {
    // Read once, so the approach and the first path point agree even when PathStartingPos is
    // missing and the trowel's own place stands in.
    const eng::Vec3 start = PathStartingPos ? PathStartingPos->position() : transform().position();
    MoveInstrument(start, eng::Ease::Linear, 0, kShortMove);
    // The stroke begins where that move ends.
    std::vector<eng::Vec3> points{start};
    // Each filled entry becomes a point, in list order, and an empty one is skipped: with entry 1
    // of three empty, the path is start, entry 0, entry 2.
    for (const auto& p : Path)
        if (p) points.push_back(p->position());
    Stroke(std::move(points), [this](float a) { UPDATE_VALUE(a); });
}

void PlasterController::UPDATE_VALUE(float a) {
    if (CementedArea) CementedArea->fillAmount = a;
    // The ending hangs on the value, not on CementedArea, so the job completes without the image
    // too.
    if (a < 1) return;
    MoveInstrument(PlasterDefaultPositionOutCamera, eng::Ease::Linear, 0, kShortMove);
    Finish();
}

namespace {
const bool registered = [] {
    eng::Registry::Declare<PlasterController>("PlasterController")
        .Base<AutomaticInstrument>()
        .Field("DamagedArea", &PlasterController::DamagedArea)
        .Field("PlasterDummy", &PlasterController::PlasterDummy)
        .Field("CementedArea", &PlasterController::CementedArea)
        .Field("Path", &PlasterController::Path)
        .Field("PathStartingPos", &PlasterController::PathStartingPos)
        .Method("UPDATE_VALUE", &PlasterController::UPDATE_VALUE)
        .Requires([](eng::Component& c, std::vector<std::string>& problems) {
            auto& p = static_cast<PlasterController&>(c);
            // The check for a missing image comes first because the type is read through the
            // handle.
            if (!p.CementedArea) problems.push_back("CementedArea is missing, so no cement shows");
            else if (p.CementedArea->type != eng::ImageType::Filled)
                problems.push_back("CementedArea must be a filled image, so the cement can rise");
            if (p.Path.empty()) problems.push_back("Path is empty, so the trowel makes no stroke");
            if (!p.PathStartingPos) problems.push_back("PathStartingPos is missing, so the stroke has no start");
        });
    return true;
}();
}  // namespace

}  // namespace game
