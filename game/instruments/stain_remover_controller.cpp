/*
 * Fades stains under the nozzle during the drag and reports the task when the list of stains runs
 * out. Each drag step walks Staines, from which Dissolve removes the finished entries, and an
 * empty list leads to Complete. Complete starts a return that ends in SprayerHasReachedToHand,
 * which sends the tool away.
 */
#include "game/instruments/stain_remover_controller.h"

#include "engine/core/registry.h"
#include "engine/time/clock.h"
#include "engine/ui/image.h"
#include "game/shell/sound_controller.h"
#include "game/stage/game_manager.h"

namespace game {

using eng::GameObject;

// Paired with OnDisable, which removes the same object and method, so a disabled component hears
// no tool changes.
void StainRemoverController::OnEnable() {
    GameManager::NewTool.Add(this, &StainRemoverController::InstrumentChangeEventReciever);
}

void StainRemoverController::OnDisable() {
    GameManager::NewTool.Remove(this, &StainRemoverController::InstrumentChangeEventReciever);
}

void StainRemoverController::OnStart() { RecordPlaces(); }

void StainRemoverController::InstrumentChangeEventReciever(std::string name) {
    if (name == "StainRemover") Enter(true);
}

void StainRemoverController::InstrumentIsCaptured() { TakeUp(); }

void StainRemoverController::InstrumentIsBeingDragged() {
    FollowPointer();
    // Without a child 0 no stain fades, yet missing entries are still dropped from the list.
    const GameObject* tip = gameObject().child(0);
    // The loop header has no increment because erasing entry i moves the next one into its slot.
    // With three entries and entry 1 removed, the old entry 2 is handled next, again at index 1.
    for (size_t i = 0; i < Staines.size();) {
        GameObject* target = Staines[i] ? &Staines[i]->gameObject() : nullptr;
        if (!target) {
            // Missing from the content, or gone: nothing left to dissolve.
            Staines.erase(Staines.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (tip && ReachesTarget(target, tip->transform().position(), kReach) && Dissolve(i)) continue;
        ++i;
    }
    if (Staines.empty()) Complete();
}

// The caller must have checked that entry i is set. The overlay's alpha alone decides the picture
// change and the removal; the stain picture only fades by the same step. From an overlay alpha of
// 1 it takes about 0.6 s of contact to reach the mixture and 1.8 s to the end, added up over
// separate drags.
bool StainRemoverController::Dissolve(size_t i) {
    GameObject* target = &Staines[i]->gameObject();
    GameObject* stain = target->parent();
    const float dt = eng::Time::deltaTime();
    GameObject* overlayObject = target->child(2);
    eng::Image* overlay = overlayObject ? overlayObject->GetComponent<eng::Image>() : nullptr;
    if (!overlay) return false;  // nothing to fade: the content lacks the overlay
    const float a = overlay->color.a - kFadePerSecond * dt;
    overlay->color = {1, 1, 1, a};
    if (eng::Image* picture = stain ? stain->GetComponent<eng::Image>() : nullptr)
        picture->color = {1, 1, 1, picture->color.a - kFadePerSecond * dt};
    // The margin lets an alpha that float rounding leaves just above the threshold count as having
    // reached it.
    if (a <= kMixtureAtAlpha + kAlphaMargin) overlay->sprite = MixtureSp;
    if (a > kGoneAtAlpha + kAlphaMargin) return false;
    SoundController::Play(&SoundController::SmallTaskDoneSound);
    PlayCompletionBurst(stain);
    // Switching the parent off also hides the target and the overlay inside it. It follows the
    // burst, which takes its place from the stain's own markers.
    if (stain) stain->SetActive(false);
    Staines.erase(Staines.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
}

void StainRemoverController::Complete() {
    // Reported once. The stain remover leaves the player's hand and its button goes off, so it
    // cannot be caught again on its way out and report the task a second time.
    if (OperationDone) return;
    SoundController::Play(&SoundController::TaskDoneSound);
    DelegateObject.Raise();
    TakeOutOfHand();
    // The string names the method registered below, so the two must change together.
    ReturnThenLeave("SprayerHasReachedToHand");
}

void StainRemoverController::SprayerHasReachedToHand() { Leave(); }

void StainRemoverController::InstrumentIsLeft() {
    // The return begun by Complete is left to run; parking again here would compete with it.
    if (OperationDone) return;
    ReturnToParking();
}

namespace {
const bool registered = [] {
    eng::Registry::Declare<StainRemoverController>("StainRemoverController")
        .Base<HandedInstrument>()
        .Field("Staines", &StainRemoverController::Staines)
        .Field("MixtureSp", &StainRemoverController::MixtureSp)
        .Field("StainRemoverDummy", &StainRemoverController::StainRemoverDummy)
        .Method("InstrumentChangeEventReciever", &StainRemoverController::InstrumentChangeEventReciever)
        .Method("SprayerHasReachedToHand", &StainRemoverController::SprayerHasReachedToHand)
        .Requires(RequireCompletionBursts)
        .Requires([](eng::Component& c, std::vector<std::string>& problems) {
            auto& s = static_cast<StainRemoverController&>(c);
            RequireHandedContent(s, s.StainRemoverDummy, "StainRemoverDummy", true, problems);
            if (!s.MixtureSp) problems.push_back("MixtureSp is missing, so the overlay never turns into the mixture");
            for (size_t i = 0; i < s.Staines.size(); ++i) {
                const std::string which = "stain " + std::to_string(i);
                GameObject* target = s.Staines[i] ? &s.Staines[i]->gameObject() : nullptr;
                if (!target) {
                    // The checks below dereference the target, so a missing one is reported and
                    // skipped.
                    problems.push_back(which + " is missing");
                    continue;
                }
                if (!TargetSize(target)) problems.push_back(which + " needs its two size markers as child 0 and child 1");
                // Without this image Dissolve returns false each time, so the stain would never
                // leave the list.
                GameObject* overlay = target->child(2);
                if (!overlay || !overlay->GetComponent<eng::Image>())
                    problems.push_back(which + " needs its cleaning overlay image as child 2");
                GameObject* stain = target->parent();
                if (!stain || !stain->GetComponent<eng::Image>() || !MarkerMidpoint(stain))
                    problems.push_back(which + " needs a stain picture as its parent, with two burst markers");
            }
        });
    return true;
}();
}  // namespace

}  // namespace game
