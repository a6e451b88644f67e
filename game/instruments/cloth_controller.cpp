/*
 * Takes a cloth from the player's finger into a basket that all cloths share. Each drag step moves
 * the cloth and tests its reach; on success the cloth leaves the hand, drops, and is parented to
 * the basket after a delay. A static count ties the separate cloths together, and the one that
 * brings it to four also sends the basket away. OperationDone marks a cloth as put away, and the
 * drag, release and hint handlers return early once it is set.
 */
#include "game/instruments/cloth_controller.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/screen.h"
#include "engine/tween/tween.h"
#include "game/shell/sound_controller.h"
#include "game/stage/game_manager.h"
#include "game/stage/hint_pulse.h"
#include "game/stage/input_handler.h"
#include "game/stage/sorting_piece.h"

namespace game {

using eng::GameObject;
using eng::Vec3;

namespace {
constexpr float kBasketTime = 0.3f;
constexpr float kHomeTime = 0.5f;
constexpr float kDropBelowCentre = 0.5f;
// Used for both the parenting and the basket's departure, so the two fall due at about the same
// time.
constexpr float kLandedAfter = 0.9f;
}  // namespace

void ClothController::OnEnable() {
    GameManager::NewTool.Add(this, &ClothController::InstrumentChangeEventReciever);
    GameManager::Hint.Add(this, &ClothController::OnHintClick);
}

// Mirrors OnEnable: a subscription added there needs its removal here, or a switched-off cloth
// would still be called.
void ClothController::OnDisable() {
    GameManager::NewTool.Remove(this, &ClothController::InstrumentChangeEventReciever);
    GameManager::Hint.Remove(this, &ClothController::OnHintClick);
}

Vec3 ClothController::BasketPlaceOnScreen(Vec3 fallback) {
    const int w = eng::Screen::width();
    const int h = eng::Screen::height();
    // Whole-pixel division drops remainders: a 1082 by 1920 screen gives x = 270 + 541 = 811 and y
    // = 320.
    return ScreenWorldPoint({static_cast<float>(w / 4 + w / 2), static_cast<float>(h / 6)}).value_or(fallback);
}

void ClothController::OnStart() {
    // Each cloth clears the shared count, so all cloths must have started before the first one is
    // put away; a later start would lose the count.
    NumberOfRemovedCloths = 0;
    DefaultPosition = transform().position();
    if (Basket) BasketPosition = Basket->position();
    if (BasketDummy) {
        const Vec3 d = BasketDummy->position();
        eng::LogInfo("(" + std::to_string(d.x) + ", " + std::to_string(d.y) + ", " + std::to_string(d.z) + ")");
    }
    BasketDefaultPosition = BasketPlaceOnScreen(BasketPosition);
    if (!ComeOnEvent && Basket) {
        Basket->SetPosition(BasketDefaultPosition);
        MoveBasket(BasketPosition);
    }
}

void ClothController::InstrumentChangeEventReciever(std::string name) {
    // Every listening cloth answers the broadcast, but all of them aim the one basket at the same
    // place, so the repeats do no harm.
    if (name == "Basket") MoveBasket(BasketDefaultPosition);
}

void ClothController::InstrumentIsCaptured() {
    if (!IsHeld()) return;
    // Caught again while it springs home: it follows the finger at once.
    m_home.Cancel();
    StopHintPulse(&gameObject());
}

void ClothController::InstrumentIsBeingDragged() {
    // A cloth counts once: the stage script waits for an exact number of cloths.
    if (OperationDone) return;
    // The cloth moves first, so the reach test below uses the position of this step and not the
    // last one.
    FollowPointer();
    GameObject* basket = Basket ? &Basket->gameObject() : nullptr;
    if (!ReachesTarget(basket, transform().position(), kPieceReach)) return;
    if (SoundController* sound = SoundController::Live()) sound->PlayClothSound();
    // The cloth is taken from the hand before its drop begins; otherwise the finger would go on
    // moving it against the drop.
    SetDraggable(&gameObject(), false);
    InputHandler::SelectedReference = nullptr;
    RiseAndDrop(&gameObject(), basket, kDropBelowCentre);
    CallLater("MakeClothChildOfBasket", kLandedAfter);
    // Set before the event is raised, so listeners already find this cloth done. The count goes up
    // only afterwards: during the fourth cloth's event it still reads 3.
    OperationDone = true;
    DelegateObject.Raise();
    ++NumberOfRemovedCloths;
    // An exact match, so a fifth cloth would not send the basket away again.
    if (NumberOfRemovedCloths == kClothsPerBasket) {
        if (SoundController* sound = SoundController::Live()) sound->PlayTaskDoneSound();
        // Must be set before the delayed MakeClothChildOfBasket runs, which reads it to decide
        // whether this controller may go off yet.
        m_sendsBasketAway = true;
        StartRoutine(WaitingForClothSetInBasket());
    }
}

void ClothController::MakeClothChildOfBasket() {
    if (Basket) gameObject().SetParent(&Basket->gameObject(), true);
    // The fourth cloth's routine may still be waiting at this point. If so, switching off is left
    // to that routine; if it has already finished, the flag is false and the controller goes off
    // below.
    if (m_sendsBasketAway) {
        m_offWhenBasketSent = true;
        return;
    }
    SetEnabled(false);
}

eng::Routine ClothController::WaitingForClothSetInBasket() {
    co_await eng::Seconds(kLandedAfter);
    // Counted from the in-view place, not from where the basket is now: an in-view y of -3 gives
    // -303.
    BasketPosition = {BasketDefaultPosition.x, BasketDefaultPosition.y - kBasketLeavesBy, 0};
    MoveBasket(BasketPosition);
    m_sendsBasketAway = false;
    // True only if the parenting call came first and left the switching off to this routine.
    if (m_offWhenBasketSent) SetEnabled(false);
}

void ClothController::InstrumentIsLeft() {
    // A cloth already taken belongs to the basket; springing home would pull it out again.
    if (OperationDone) return;
    // The handle is kept so that InstrumentIsCaptured can cancel the spring when the cloth is
    // caught on its way.
    m_home = eng::Tweens::Move(&gameObject(), DefaultPosition, kHomeTime).SetEase(eng::Ease::Spring);
    if (HintIsClicked) StartHintPulse(&gameObject());
}

void ClothController::OnHintClick(std::string HintType) {
    // A cloth already put away ignores hints, so it does not pulse inside the basket.
    if (HintType != "ItemsAndTrashAndCloth" || OperationDone) return;
    HintIsClicked = true;
    StartHintPulse(&gameObject());
    // The basket is where the cloths go: it glows with them.
    if (Basket) ShowHintPlace(&Basket->gameObject());
}

void ClothController::MoveBasket(Vec3 to) {
    if (!Basket) return;
    // The cloths share one basket; its latest move replaces the one under way.
    GameObject* basket = &Basket->gameObject();
    eng::Tweens::Cancel(basket);
    eng::Tweens::Move(basket, to, kBasketTime).SetEase(eng::Ease::EaseOutExpo);
}

namespace {
const bool registered = [] {
    eng::Registry::Declare<ClothController>("ClothController")
        .Base<InstrumentBaseController>()
        .Field("Basket", &ClothController::Basket)
        .Field("BasketDummy", &ClothController::BasketDummy)
        .Field("ComeOnEvent", &ClothController::ComeOnEvent)
        .Method("InstrumentChangeEventReciever", &ClothController::InstrumentChangeEventReciever)
        .Method("OnHintClick", &ClothController::OnHintClick)
        .Method("MakeClothChildOfBasket", &ClothController::MakeClothChildOfBasket)
        .Method("WaitingForClothSetInBasket", &ClothController::WaitingForClothSetInBasket)
        .Requires([](eng::Component& c, std::vector<std::string>& problems) {
            auto& cloth = static_cast<ClothController&>(c);
            if (!cloth.Basket)
                problems.push_back("Basket is missing, so the cloth cannot be put away");
            else if (!TargetSize(&cloth.Basket->gameObject()))
                problems.push_back("Basket needs its two markers as child 0 and child 1");
        });
    return true;
}();
}  // namespace

}  // namespace game
