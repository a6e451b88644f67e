#pragma once
// A cloth, dragged into the laundry basket; every cloth answers "Basket" (the basket comes into
// view). A cloth whose centre comes within 0.8 of the basket's size is taken out of the player's
// hand, rises over the basket, drops into it and becomes its child. After the fourth cloth of the
// scene the task cue plays and the basket, with the cloths in it, slides down out of view.
//
// The basket's in-view place comes from the screen size: three quarters across, one sixth up.
// With ComeOnEvent false the basket stands where the scene puts it and slides there from its
// in-view place as the scene starts; with ComeOnEvent true it waits out of view for "Basket".
//
// Content: every cloth carries an image with a button tagged "Selectable" and names the same
// Basket, whose children 0 and 1 are markers (child 1 the upper one).
#include <string>

#include "engine/core/event.h"
#include "engine/time/routine.h"
#include "engine/tween/tween.h"
#include "game/stage/instrument_base_controller.h"

namespace game {

class ClothController : public InstrumentBaseController {
public:
    // Raised once per cloth when it is taken into the basket.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"ClothController.DelegateObject"};

    inline static constexpr int kClothsPerBasket = 4;
    // How far below its in-view place the full basket goes, in world units.
    inline static constexpr float kBasketLeavesBy = 300;

    // The basket, the same one for every cloth.
    eng::Handle<eng::RectTransform> Basket;
    // A marker whose world position is written to the log at start.
    eng::Handle<eng::RectTransform> BasketDummy;
    // False: the basket is shown from the start. True: it waits for the "Basket" broadcast.
    bool ComeOnEvent = false;
    // Set by the first hint request; a cloth released after that pulses again.
    bool HintIsClicked = false;
    // The basket's in-view place, from the screen size.
    eng::Vec3 BasketDefaultPosition{};
    // The basket's placed position at start; later the point below the view it slides to.
    eng::Vec3 BasketPosition{};
    // Cloths put into the basket in this scene.
    static inline int NumberOfRemovedCloths = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

    void InstrumentChangeEventReciever(std::string name);
    void OnHintClick(std::string HintType);
    void InstrumentIsCaptured() override;
    void InstrumentIsBeingDragged() override;
    void InstrumentIsLeft() override;
    // Called by name 0.9 s after the cloth was taken: the basket becomes its parent and the
    // controller goes off.
    void MakeClothChildOfBasket();
    // After the fourth cloth: 0.9 s later the basket slides down out of view.
    eng::Routine WaitingForClothSetInBasket();

    // The basket's in-view place for the current screen: the screen point (w/4 + w/2, h/6), both
    // divisions on whole pixels, seen through the main camera at depth 0; `fallback` without one.
    static eng::Vec3 BasketPlaceOnScreen(eng::Vec3 fallback);

private:
    void MoveBasket(eng::Vec3 to);
    eng::TweenHandle m_home;
    // The fourth cloth keeps its controller on until the basket has been sent away, since
    // switching a controller off ends its routines.
    bool m_sendsBasketAway = false;
    bool m_offWhenBasketSent = false;
};

}  // namespace game
