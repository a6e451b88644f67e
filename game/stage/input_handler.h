#pragma once
// The stage's drag input: turns the primary pointer (the first touch, or the left mouse button)
// into three named messages for the element the player holds.
//
//   pointer went down on a "Selectable" element   "InstrumentIsCaptured" (that element is now held)
//   pointer held, an element held                 "InstrumentIsBeingDragged", every later frame
//   pointer went up, an element held              "InstrumentIsLeft", then nothing is held
//
// The UI phase runs before OnUpdate, so in the frame of a press the UI layer's selection already
// names the element that press selected.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/run_reset.h"

namespace game {

class InputHandler : public eng::Component {
public:
    // The element the player holds. A controller clears it (SelectedReference = nullptr) to take
    // the element out of the player's hand; then no further message of that hold reaches it.
    static inline eng::RunLong<eng::Handle<eng::GameObject>> SelectedReference{};

    void OnUpdate() override;

    // Captures the UI layer's selected element if it is tagged "Selectable".
    void OnSnappingStart();
    void DuringSnapping();
    // Sends the release to the held element and clears SelectedReference.
    void OnSnappingEnd();
};

}  // namespace game
