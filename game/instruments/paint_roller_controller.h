#pragma once
// The paint roller, answering "Roller": an automatic instrument (see automatic_instrument.h) that
// starts once its tip is within 1.2 times the wall's size of PaintingArea. Then by itself it
// paints three stripes: to each stroke's start (0.3 s), and after a pause of 0.4 s along the
// stroke for 1 s while that stripe's fill rises from 0 to 1; the stripes fill during 0.7-1.7 s,
// 2.5-3.5 s and 4.3-5.3 s, and at 5.3 s it leaves (0.3 s) and raises its completion event. Its
// frames advance every second frame from the moment it is caught until the third stripe is full.
// Dropped before, it stops its frames, stays 1 s where it was and glides back over 0.5 s.
//
// Content: PaintingArea has its two size markers as child 0 and child 1; RollerDummy is the
// parking marker; each stroke begins at PathNStartingPos and ends at element 0 of PathN (further
// elements are not used); PaintPatch1Area to PaintPatch3Area are filled images, their fill 0 in
// the scene; AnimatedSprites the rolling frames; the roller's child 0 is its tip.
#include <vector>

#include "engine/core/event.h"
#include "engine/ui/image.h"
#include "game/instruments/automatic_instrument.h"

namespace game {

class PaintRollerController : public AutomaticInstrument {
public:
    // Raised once when the third stripe is complete.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"PaintRollerController.DelegateObject"};

    inline static constexpr int kFramesPerSprite = 2;
    // From the start of a stroke's move to the start of the next stroke's move.
    inline static constexpr float kStrokeWait = 1.5f;

    eng::Handle<eng::RectTransform> PaintingArea;
    eng::Handle<eng::RectTransform> RollerDummy;
    std::vector<eng::Handle<eng::RectTransform>> Path1;
    std::vector<eng::Handle<eng::RectTransform>> Path2;
    std::vector<eng::Handle<eng::RectTransform>> Path3;
    eng::Handle<eng::RectTransform> Path1StartingPos;
    eng::Handle<eng::RectTransform> Path2StartingPos;
    eng::Handle<eng::RectTransform> Path3StartingPos;
    eng::Handle<eng::Image> PaintPatch1Area;
    eng::Handle<eng::Image> PaintPatch2Area;
    eng::Handle<eng::Image> PaintPatch3Area;
    Sprites AnimatedSprites;
    eng::Vec3 RollerDefaultPositionOutCamera{};

    static const AutomaticProfile kProfile;

    eng::Routine PaintTheWall();
    eng::Routine RollerAnimation();
    void UPDATE_VALUE1(float a);
    void UPDATE_VALUE2(float a);
    // The third stripe's fill; at 1 the roller stops its frames, leaves and raises the event.
    void UPDATE_VALUE3(float a);

protected:
    const AutomaticProfile& GetProfile() const override { return kProfile; }
    AutomaticParts Parts() override {
        return {.target = &PaintingArea,
                .dummy = &RollerDummy,
                .outPosition = &RollerDefaultPositionOutCamera,
                .animatedSprites = &AnimatedSprites,
                .animatedSpriteCounter = &AnimatedSpriteCounter};
    }
    void RaiseCompletion() override { DelegateObject.Raise(); }
    void Work() override { StartRoutine(PaintTheWall()); }

private:
    eng::Routine PaintStripe(const eng::Handle<eng::RectTransform>& start,
                             const std::vector<eng::Handle<eng::RectTransform>>& path, void (PaintRollerController::*fill)(float));
    int AnimatedSpriteCounter = 0;
};

}  // namespace game
