#include "game/stage/sorting_piece.h"

#include "engine/core/registry.h"
#include "engine/ui/image.h"
#include "game/shell/sound_controller.h"
#include "game/stage/hint_pulse.h"
#include "game/stage/input_handler.h"

namespace game {

using eng::GameObject;
using eng::Vec3;

namespace {

constexpr float kHomeTime = 0.5f;
constexpr float kBinTime = 0.3f;
constexpr float kRiseTime = 0.3f;
constexpr float kDropDelay = 0.3f;
constexpr float kDropTime = 0.6f;
constexpr float kShrinkDelay = 0.3f;
constexpr float kBinReturnWait = 0.9f;

GameObject* ObjectOf(const eng::Handle<eng::RectTransform>& rt) { return rt ? &rt->gameObject() : nullptr; }

}  // namespace

// ---- items ----

void ItemPiece::OnStart() { DefaultPosition = transform().position(); }

void ItemPiece::InstrumentIsCaptured() {
    // A piece caught again while it springs home follows the finger at once, rather than being
    // pulled home by the tween until it ends.
    m_home.Cancel();
    OnPickedUp();
    ShowGhost(true);
}

void ItemPiece::InstrumentIsBeingDragged() {
    FollowPointer();
    GameObject* place = ObjectOf(ReferenceItem);
    if (!ReachesTarget(place, transform().position(), kPieceReach)) return;
    if (SoundController* sound = SoundController::Live()) sound->PlaySmallTaskDoneSound();
    PlayCompletionBurst(place);
    InputHandler::SelectedReference = nullptr;
    ShowGhost(true);
    // The ghost is the item at its place from now on; a hint's glow on it ends here.
    ShowHintGlow(place, false);
    if (auto* image = place->GetComponent<eng::Image>()) image->color = eng::Color::White();
    gameObject().SetActive(false);
    OperationDone = true;
    RaiseCompletion();
}

void ItemPiece::InstrumentIsLeft() {
    if (OperationDone) return;
    m_home = eng::Tweens::Move(&gameObject(), DefaultPosition, kHomeTime).SetEase(eng::Ease::Spring);
    ShowGhost(false);
    OnSentHome(m_home);
}

void ItemPiece::PointAtPlace() {
    GameObject* place = ObjectOf(ReferenceItem);
    if (!place || OperationDone) return;
    ShowGhost(true);
    ShowHintPlace(place, [item = eng::Handle<ItemPiece>(this)] {
        ItemPiece* piece = item.Get();
        if (piece && !piece->OperationDone && !piece->IsHeld()) piece->ShowGhost(false);
    });
}

void ItemPiece::ShowGhost(bool on) {
    if (GameObject* ghost = ObjectOf(ReferenceItem)) ghost->SetActive(on);
}

// ---- waste ----

void WastePiece::OnStart() {
    DefaultPosition = transform().position();
    DustBinPosition = BinPlaceWhileHeld();
    if (DustBin) DustBinDefaultPosition = DustBin->position();
}

void WastePiece::InstrumentIsCaptured() {
    // A piece in the bin is no longer draggable; should it be caught all the same, the bin stays.
    if (OperationDone) return;
    m_home.Cancel();
    OnPickedUp();
    MoveBin(DustBinPosition);
}

void WastePiece::InstrumentIsBeingDragged() {
    // A piece counts once: the stage script waits for an exact number of thrown pieces.
    if (OperationDone) return;
    FollowPointer();
    GameObject* bin = ObjectOf(DustBin);
    if (!ReachesTarget(bin, transform().position(), kPieceReach)) return;
    OnThrown();
    InputHandler::SelectedReference = nullptr;

    // The piece rises above the bin's opening, then drops into the bin while it shrinks away.
    GameObject* self = &gameObject();
    RiseAndDrop(self, bin, 0);
    eng::Tweens::Scale(self, Vec3::Zero(), ShrinkTime()).SetDelay(kShrinkDelay).SetEase(eng::Ease::EaseOutExpo);
    SetDraggable(self, false);

    StartRoutine(WaitingForNewSelectedReference());
    OperationDone = true;
    RaiseCompletion();
}

void WastePiece::InstrumentIsLeft() {
    if (OperationDone) return;
    m_home = eng::Tweens::Move(&gameObject(), DefaultPosition, kHomeTime).SetEase(eng::Ease::Spring);
    MoveBin(DustBinDefaultPosition);
    OnSentHome(m_home);
}

void WastePiece::PointAtBin() {
    GameObject* bin = ObjectOf(DustBin);
    if (!bin || OperationDone) return;
    MoveBin(DustBinPosition);
    ShowHintPlace(bin, [piece = eng::Handle<WastePiece>(this)] {
        // As after a throw: the bin stays while the player holds a piece of waste.
        GameObject* held = InputHandler::SelectedReference->Get();
        if (WastePiece* p = piece.Get(); p && (!held || held->name != kTrashName)) p->MoveBin(p->DustBinDefaultPosition);
    });
}

eng::Routine WastePiece::WaitingForNewSelectedReference() {
    co_await eng::Seconds(kBinReturnWait);
    // An empty reference and one whose element has been destroyed both mean that nothing is held.
    GameObject* held = InputHandler::SelectedReference->Get();
    if (!held || held->name != kTrashName) MoveBin(DustBinDefaultPosition);
}

void WastePiece::MoveBin(Vec3 to) {
    GameObject* bin = ObjectOf(DustBin);
    if (!bin) return;
    // The pieces of a washroom share one bin; its latest move replaces the one under way.
    eng::Tweens::Cancel(bin);
    eng::Tweens::Move(bin, to, kBinTime).SetEase(eng::Ease::EaseOutExpo);
}

void RiseAndDrop(GameObject* piece, const GameObject* receptacle, float dropBelow) {
    const Vec3 b0 = receptacle->child(0)->transform().position();
    const Vec3 b1 = receptacle->child(1)->transform().position();
    const float midX = (b0.x + b1.x) / 2;
    eng::Tweens::Move(piece, {midX, b1.y + (b1.y - b0.y) / 2, 0}, kRiseTime).SetEase(eng::Ease::EaseOutExpo);
    eng::Tweens::Move(piece, {midX, (b0.y + b1.y) / 2 - dropBelow, 0}, kDropTime)
        .SetDelay(kDropDelay)
        .SetEase(eng::Ease::EaseOutExpo);
}

// ---- content requirements ----

void RequireItemPlace(eng::Component& c, std::vector<std::string>& problems) {
    auto& piece = static_cast<ItemPiece&>(c);
    if (!piece.ReferenceItem)
        problems.push_back("ReferenceItem is missing, so the item has no place to go");
    else if (!TargetSize(&piece.ReferenceItem->gameObject()))
        problems.push_back("ReferenceItem needs its two size markers as child 0 and child 1");
}

void RequireDustBin(eng::Component& c, std::vector<std::string>& problems) {
    auto& piece = static_cast<WastePiece&>(c);
    if (!piece.DustBin)
        problems.push_back("DustBin is missing, so the piece cannot be thrown away");
    else if (!TargetSize(&piece.DustBin->gameObject()))
        problems.push_back("DustBin needs the two markers of its opening as child 0 and child 1");
}

void RequireTrashName(eng::Component& c, std::vector<std::string>& problems) {
    if (c.gameObject().name != kTrashName)
        problems.push_back("a waste piece's object must be named \"Trash\", so the bin stays out while it is held");
}

namespace {
const bool registered = [] {
    eng::Registry::Declare<ItemPiece>("ItemPiece")
        .Base<InstrumentBaseController>()
        .Field("ReferenceItem", &ItemPiece::ReferenceItem);
    eng::Registry::Declare<WastePiece>("WastePiece")
        .Base<InstrumentBaseController>()
        .Field("DustBin", &WastePiece::DustBin)
        .Field("DustBinTargetDummy", &WastePiece::DustBinTargetDummy)
        .Field("WasteCapturedAgain", &WastePiece::WasteCapturedAgain)
        .Method("WaitingForNewSelectedReference", &WastePiece::WaitingForNewSelectedReference);
    return true;
}();
}  // namespace

}  // namespace game
