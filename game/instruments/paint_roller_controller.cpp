/*
 * Paints three stripes one after another, filling each stripe's image from the progress of the
 * roller's stroke. Work starts PaintTheWall, which awaits PaintStripe for each stripe, and the
 * progress comes back through the matching UPDATE_VALUE method. The third of these ends the job:
 * when its value reaches 1 it sends the roller out, stops the routines and calls Finish.
 */
#include "game/instruments/paint_roller_controller.h"

#include "engine/core/registry.h"

namespace game {

const AutomaticProfile PaintRollerController::kProfile = {
    .instrumentName = "Roller",
    .reach = 1.2f,
    .sound = nullptr,
    .tilt = 0,
    .approachEase = eng::Ease::Linear,
    .release = AutomaticProfile::Return::AfterPause,
    .framesPerSprite = kFramesPerSprite,
    .animatesWhileHeld = true,
    .doneWhenWorkStarts = true,
    .spriteBackOnRelease = false,
};

// One routine serves all three stripes; fill picks the image the progress goes to. The parameters
// start and path are references held across the wait, so they must outlive the routine, as the
// members passed by PaintTheWall do.
eng::Routine PaintRollerController::PaintStripe(const eng::Handle<eng::RectTransform>& start,
                                                const std::vector<eng::Handle<eng::RectTransform>>& path,
                                                void (PaintRollerController::*fill)(float)) {
    // A stroke whose start is missing begins where the roller is.
    const eng::Vec3 from = start ? start->position() : transform().position();
    MoveInstrument(from, eng::Ease::Linear, 0, kShortMove);
    co_await eng::Seconds(kShortMove);
    std::vector<eng::Vec3> points{from};
    if (!path.empty() && path[0]) points.push_back(path[0]->position());
    // Stroke is not awaited, so this routine ends while the stripe is still being painted, and
    // PaintTheWall must add the wait. The lambda copies fill, as the parameter is gone once the
    // routine ends.
    Stroke(std::move(points), [this, fill](float a) { (this->*fill)(a); });
}

eng::Routine PaintRollerController::PaintTheWall() {
    co_await PaintStripe(Path1StartingPos, Path1, &PaintRollerController::UPDATE_VALUE1);
    // Counted from the end of PaintStripe, 0.3 s in: the 0.4 s pause and 1 s of painting are over
    // at 1.7 s and this wait at 1.8 s, which leaves 0.1 s before the next approach. With a wait
    // under 1.4 s the roller would be sent off while the stripe is still filling.
    co_await eng::Seconds(kStrokeWait);
    co_await PaintStripe(Path2StartingPos, Path2, &PaintRollerController::UPDATE_VALUE2);
    co_await eng::Seconds(kStrokeWait);
    co_await PaintStripe(Path3StartingPos, Path3, &PaintRollerController::UPDATE_VALUE3);
}

eng::Routine PaintRollerController::RollerAnimation() { return FrameLoop(); }

void PaintRollerController::UPDATE_VALUE1(float a) {
    if (PaintPatch1Area) PaintPatch1Area->fillAmount = a;
}

void PaintRollerController::UPDATE_VALUE2(float a) {
    if (PaintPatch2Area) PaintPatch2Area->fillAmount = a;
}

void PaintRollerController::UPDATE_VALUE3(float a) {
    if (PaintPatch3Area) PaintPatch3Area->fillAmount = a;
    // Below 1 only the fill changes. A call with 1 or more runs the ending, even when
    // PaintPatch3Area is missing, so the job completes only once the value gets there.
    if (a < 1) return;
    MoveInstrument(RollerDefaultPositionOutCamera, eng::Ease::Linear, 0, kShortMove);
    // PaintTheWall is past its last step by now; what this stops is the frame loop.
    StopAllRoutines();
    Finish();
}

namespace {
const bool registered = [] {
    eng::Registry::Declare<PaintRollerController>("PaintRollerController")
        .Base<AutomaticInstrument>()
        .Field("PaintingArea", &PaintRollerController::PaintingArea)
        .Field("RollerDummy", &PaintRollerController::RollerDummy)
        .Field("Path1", &PaintRollerController::Path1)
        .Field("Path2", &PaintRollerController::Path2)
        .Field("Path3", &PaintRollerController::Path3)
        .Field("Path1StartingPos", &PaintRollerController::Path1StartingPos)
        .Field("Path2StartingPos", &PaintRollerController::Path2StartingPos)
        .Field("Path3StartingPos", &PaintRollerController::Path3StartingPos)
        .Field("PaintPatch1Area", &PaintRollerController::PaintPatch1Area)
        .Field("PaintPatch2Area", &PaintRollerController::PaintPatch2Area)
        .Field("PaintPatch3Area", &PaintRollerController::PaintPatch3Area)
        .Field("AnimatedSprites", &PaintRollerController::AnimatedSprites)
        .Method("PaintTheWall", &PaintRollerController::PaintTheWall)
        .Method("RollerAnimation", &PaintRollerController::RollerAnimation)
        .Method("UPDATE_VALUE1", &PaintRollerController::UPDATE_VALUE1)
        .Method("UPDATE_VALUE2", &PaintRollerController::UPDATE_VALUE2)
        .Method("UPDATE_VALUE3", &PaintRollerController::UPDATE_VALUE3)
        .Requires([](eng::Component& c, std::vector<std::string>& problems) {
            auto& r = static_cast<PaintRollerController&>(c);
            const std::vector<std::tuple<const char*, const std::vector<eng::Handle<eng::RectTransform>>*,
                                         const eng::Handle<eng::RectTransform>*, const eng::Handle<eng::Image>*>>
                strokes = {{"1", &r.Path1, &r.Path1StartingPos, &r.PaintPatch1Area},
                           {"2", &r.Path2, &r.Path2StartingPos, &r.PaintPatch2Area},
                           {"3", &r.Path3, &r.Path3StartingPos, &r.PaintPatch3Area}};
            for (auto& [n, path, start, patch] : strokes) {
                const std::string s = n;
                // Only element 0 is checked because PaintStripe reads no other.
                if (path->empty() || !(*path)[0]) problems.push_back("Path" + s + " needs the stroke's end as element 0");
                if (!*start) problems.push_back("Path" + s + "StartingPos is missing, so stroke " + s + " has no start");
                if (!*patch || (*patch)->type != eng::ImageType::Filled)
                    problems.push_back("PaintPatch" + s + "Area must be a filled image, so stripe " + s + " can fill");
            }
            if (r.AnimatedSprites.empty()) problems.push_back("AnimatedSprites is empty, so the roller does not roll");
        });
    return true;
}();
}  // namespace

}  // namespace game
