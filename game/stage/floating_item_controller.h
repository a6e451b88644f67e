#pragma once
// An item floating on the flood water, dragged back to its place: an item (ItemController) that
// answers no hint, stops bobbing when it is picked up, and bobs again once it is back where it
// floated at the start.
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "game/stage/sorting_piece.h"

namespace game {

class FloatingItemController : public ItemPiece {
public:
    // Raised once per item when it is back in its place.
    using OperationCompletion = void();
    static inline eng::StaticEvent<> DelegateObject{"FloatingItemController.DelegateObject"};

    // The stage's GameManager object; kept for the content, nothing reads it.
    eng::Handle<eng::GameObject> GameManager;

    // The tween home has ended: bobbing starts again from there.
    void ReachedOnDefault();

protected:
    void OnPickedUp() override;
    void OnSentHome(eng::TweenHandle home) override;
    void RaiseCompletion() override { DelegateObject.Raise(); }
};

// The floating motion on the object of a floating piece; the requirement for its content.
void RequireFloatingMotion(eng::Component& c, std::vector<std::string>& problems);

}  // namespace game
