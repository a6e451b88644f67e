#pragma once
// The washroom-selection screen: which washrooms can be played and which are cleaned, a pulse on the
// next one, the drifting background elements, and the rating prompt on every second visit of a run.
//
// Layout the code relies on:
//   washroomParent / i            washroom button i (a UI image), in washroom order
//   washroomParent / i / 0        its highlight cover (a UI image), over a washroom not yet cleaned
//   washroomParent / i / 1        its lock cover, over a washroom not yet playable
//   selectionObjects[k] / 0       the moving part of decorative element k
//   selectionObjects[k] / 1       a marker of the far end of its drift
//   ratePanel                     the prompt (scale 0 at start), with the UI image of the backdrop
//   ratePanel / 0 / 0 / k         star k (scale 0 at start)
#include <memory>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/render/sprite.h"

namespace game {

class SelectionScene : public eng::Component {
public:
    static constexpr const char* kRatedKey = "Rated";

    eng::Handle<eng::Transform> washroomParent;
    // Entry i is the clean picture of washroom i.
    std::vector<std::shared_ptr<eng::Sprite>> washroomSprites;
    std::vector<eng::Handle<eng::Transform>> selectionObjects;
    eng::Handle<eng::Transform> ratePanel;
    // The soft cue of a tap on a locked washroom.
    eng::Handle<eng::AudioSource> lockedCue;

    void OnStart() override;
    // The cue of a locked washroom's tap.
    void SoundsPlayedInPlay(std::vector<std::shared_ptr<eng::AudioClip>>& clips) const override;

    // The background drift and breathing of the decorative elements.
    void SelcetionAnimation();
    // Covers and clean pictures from the washroom progress, and the pulse of the next washroom.
    void WashroomWashable();
    // Counts the visit and opens the rating prompt on even visits until the player agreed to rate.
    void RatePanel();
    // The yes button: past the grown-up gate, opens the store page, remembers the answer for good
    // and closes the prompt.
    void YesGoingToRate();
    // The no button: closes the prompt.
    void NotGoingToRate();
    // A tap on the lock cover of a washroom not yet playable: the lock wobbles and the soft locked
    // cue plays; no scene changes. The cover's button is bound to this with the cover as argument.
    void OnLockedWashroom(eng::GameObject* lock);
    // Runs when the prompt has opened: the backdrop dims and the stars spring in one after another.
    void StarsAnimation();

private:
    eng::Routine Pulse(eng::Handle<eng::GameObject> cover);
    eng::Routine FadeInBackdrop();

    eng::RoutineHandle m_backdropFade;
};

}  // namespace game
