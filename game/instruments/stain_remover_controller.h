#pragma once
// The stain remover, answering "StainRemover": a handed instrument (HandedInstrument) under whose
// nozzle tip (child 0) every stain within 0.5 times its size fades, together with the cleaning
// overlay on it, at 0.5 alpha per second. The overlay turns into the mixture picture once it is at
// 0.7 or below; at 0.1 or below the stain is gone, with the small cue and a burst. It has no hint.
//
// Content: each entry of Staines is a target inside a stain picture: its children 0 and 1 are size
// markers, its child 2 the overlay image; its parent is the stain picture (an image) whose own
// children 0 and 1 give the place of the burst. CompletionParticlesUI holds three effects; Hand,
// HandDummy and StainRemoverDummy are set.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/render/sprite.h"
#include "game/instruments/handed_instrument.h"

namespace game {

class StainRemoverController : public HandedInstrument {
public:
    // Raised when the last stain is gone.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"StainRemoverController.DelegateObject"};

    inline static constexpr float kReach = 0.5f;
    inline static constexpr float kFadePerSecond = 0.5f;
    inline static constexpr float kMixtureAtAlpha = 0.7f;
    inline static constexpr float kGoneAtAlpha = 0.1f;

    // The stains not yet removed, in order.
    std::vector<eng::Handle<eng::RectTransform>> Staines;
    // The picture the overlay switches to once it has faded to 0.7.
    std::shared_ptr<eng::Sprite> MixtureSp;
    // Marker of the stain remover's in-view parking place.
    eng::Handle<eng::RectTransform> StainRemoverDummy;
    eng::Vec3 StainRemoverDefaultPositionOutCamera{};
    eng::Vec3 StainRemoverDefaultPositionInCamera{};

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

    void InstrumentChangeEventReciever(std::string name);
    void InstrumentIsCaptured() override;
    void InstrumentIsBeingDragged() override;
    void InstrumentIsLeft() override;
    // The return after completion has reached the in-view places: stain remover and hand leave.
    void SprayerHasReachedToHand();

protected:
    Parking Places() override {
        return {&StainRemoverDummy, &StainRemoverDefaultPositionOutCamera, &StainRemoverDefaultPositionInCamera};
    }
    eng::Handle<eng::GameObject> IndicationReferences::*Indication() const override {
        return &IndicationReferences::StainRemoverIndication;
    }

private:
    // Fades stain i; true when it is gone (and out of the list).
    bool Dissolve(size_t i);
    void Complete();
};

}  // namespace game
