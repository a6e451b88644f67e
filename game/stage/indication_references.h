#pragma once
// The stage's registry of indication objects: content that draws the player's attention to an
// instrument while it waits, unheld, in view. The wiping and spraying instruments reach it through
// `instance` to show and hide their own indication.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/run_reset.h"

namespace game {

class IndicationReferences : public eng::Component {
public:
    eng::Handle<eng::GameObject> WebCleanerIndication;
    eng::Handle<eng::GameObject> DirtCleanerIndication;
    eng::Handle<eng::GameObject> WaterCleanerIndication;
    eng::Handle<eng::GameObject> SprayIndication;
    eng::Handle<eng::GameObject> StainRemoverIndication;
    eng::Handle<eng::GameObject> WallDirtIndication;

    // The registry of the stage that started last; it reads empty once that stage is gone and
    // until the next stage's registry has started.
    static inline eng::RunLong<eng::Handle<IndicationReferences>> instance{};

    void OnStart() override;
};

}  // namespace game
