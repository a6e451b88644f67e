/*
 * Takes a draggable piece through capture, drag and release, with OperationDone telling a placed
 * piece from one that must go home. The drag handler does the whole placement in a single pass,
 * and a release arriving afterwards finds the flag set and leaves the finished picture showing.
 * The static initializer at the end registers the fields and the content checks.
 */
#include "game/instruments/replacement_part.h"

#include "engine/core/registry.h"
#include "engine/ui/image.h"
#include "game/shell/sound_controller.h"
#include "game/stage/input_handler.h"

namespace game {

using eng::GameObject;

namespace {
GameObject* ObjectOf(const eng::Handle<eng::RectTransform>& rt) { return rt ? &rt->gameObject() : nullptr; }
}  // namespace

// Recorded once, so a piece caught in mid-flight still goes home to its resting place and not to
// where it was caught.
void ReplacementPart::OnStart() { DefaultPosition = transform().position(); }

void ReplacementPart::InstrumentIsCaptured() {
    // Caught again while it springs back, the piece follows the finger at once.
    m_home.Cancel();
    ShowReference(true);
}

void ReplacementPart::InstrumentIsBeingDragged() {
    FollowPointer();
    GameObject* target = ObjectOf(ReferenceItemForDistance);
    if (!ReachesTarget(target, transform().position(), kReach)) return;
    if (PlaysPlacementCue())
        if (SoundController* sound = SoundController::Live()) sound->PlaySmallTaskDoneSound();
    PlayCompletionBurst(target);
    // The input handler lets go of the piece before it is switched off below.
    InputHandler::SelectedReference = nullptr;
    ShowReference(true);
    if (GameObject* finished = ObjectOf(ReferenceItem))
        if (auto* image = finished->GetComponent<eng::Image>()) image->color = eng::Color::White();
    // Set before the event goes out, so code run by RaiseCompletion already finds the piece done.
    OperationDone = true;
    RaiseCompletion();
    gameObject().SetActive(false);
}

void ReplacementPart::InstrumentIsLeft() {
    if (OperationDone) return;
    m_home = eng::Tweens::Move(&gameObject(), DefaultPosition, kHomeTime).SetEase(eng::Ease::Spring);
    ShowReference(false);
}

void ReplacementPart::ShowReference(bool on) {
    if (GameObject* finished = ObjectOf(ReferenceItem)) finished->SetActive(on);
}

// The cast is unchecked, so register this only with ReplacementPart or a class derived from it.
void RequireReplacementTarget(eng::Component& c, std::vector<std::string>& problems) {
    auto& part = static_cast<ReplacementPart&>(c);
    if (!part.ReferenceItem) problems.push_back("ReferenceItem is missing, so the placed piece shows nowhere");
    if (!part.ReferenceItemForDistance)
        problems.push_back("ReferenceItemForDistance is missing, so the piece has no target");
    else if (!TargetSize(&part.ReferenceItemForDistance->gameObject()))
        problems.push_back("ReferenceItemForDistance needs its two markers as child 0 and child 1");
}

namespace {
const bool registered = [] {
    eng::Registry::Declare<ReplacementPart>("ReplacementPart")
        .Base<InstrumentBaseController>()
        .Field("ReferenceItem", &ReplacementPart::ReferenceItem)
        .Field("ReferenceItemForDistance", &ReplacementPart::ReferenceItemForDistance)
        .Requires(RequireCompletionBursts)
        .Requires(RequireReplacementTarget);
    return true;
}();
}  // namespace

}  // namespace game
