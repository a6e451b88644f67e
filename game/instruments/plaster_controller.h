#pragma once
// The plaster trowel, answering "Plaster": an automatic instrument (see automatic_instrument.h)
// that starts once its tip is within 1.2 times the patch's size of DamagedArea. Then by itself it
// moves to PathStartingPos (0.3 s), and from 0.4 s strokes along Path for 1 s while the cement
// (CementedArea's fill) rises from 0 to 1; at 1.4 s it raises its completion event and leaves
// (0.3 s). Dropped before, it stays 1 s where it was and glides back over 0.5 s.
//
// Content: DamagedArea has its two size markers as child 0 and child 1; PlasterDummy is the
// parking marker; CementedArea a filled image, its fill 0 in the scene; Path the points of the
// stroke and PathStartingPos where it begins; the trowel's child 0 is its tip.
#include <vector>

#include "engine/core/event.h"
#include "engine/ui/image.h"
#include "game/instruments/automatic_instrument.h"

namespace game {

class PlasterController : public AutomaticInstrument {
public:
    // Raised once when the cement is complete.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"PlasterController.DelegateObject"};

    eng::Handle<eng::RectTransform> DamagedArea;
    eng::Handle<eng::RectTransform> PlasterDummy;
    eng::Handle<eng::Image> CementedArea;
    std::vector<eng::Handle<eng::RectTransform>> Path;
    eng::Handle<eng::RectTransform> PathStartingPos;
    eng::Vec3 PlasterDefaultPositionOutCamera{};

    static const AutomaticProfile kProfile;

    // The cement's fill; at 1 the trowel leaves and the completion event is raised.
    void UPDATE_VALUE(float a);

protected:
    const AutomaticProfile& GetProfile() const override { return kProfile; }
    AutomaticParts Parts() override {
        return {.target = &DamagedArea, .dummy = &PlasterDummy, .outPosition = &PlasterDefaultPositionOutCamera};
    }
    void RaiseCompletion() override { DelegateObject.Raise(); }
    void Work() override;
};

}  // namespace game
