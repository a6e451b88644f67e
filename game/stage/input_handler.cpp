/*
 * Polls the primary pointer once per update and turns a press, a hold and a release into capture,
 * drag and release messages to one element. SelectedReference carries that element between frames
 * and is shared with the controllers, which read it to learn whether they are held. Clearing it
 * ends the hold, since later steps find nothing to message.
 */
#include "game/stage/input_handler.h"

#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"
#include "game/stage/instrument_base_controller.h"

namespace game {

void InputHandler::OnUpdate() {
    // Only the first matching case runs, so the frame of a press sends nothing but the capture.
    if (eng::Input::GetMouseButtonDown(0)) {
        OnSnappingStart();
    } else if (eng::Input::GetMouseButton(0)) {
        DuringSnapping();
    } else if (eng::Input::GetMouseButtonUp(0) && SelectedReference->IsLive()) {
        OnSnappingEnd();
    }
}

void InputHandler::OnSnappingStart() {
    eng::GameObject* selected = eng::EventSystem::currentSelectedGameObject();
    if (!selected || selected->tag != kSelectableTag) return;
    // Stored before the message goes out, because receivers such as ItemController::OnPickedUp
    // call IsHeld() during it.
    SelectedReference = eng::Handle<eng::GameObject>(selected);
    selected->SendMessage("InstrumentIsCaptured");
}

void InputHandler::DuringSnapping() {
    if (eng::GameObject* held = SelectedReference->Get()) held->SendMessage("InstrumentIsBeingDragged");
}

void InputHandler::OnSnappingEnd() {
    if (eng::GameObject* held = SelectedReference->Get()) held->SendMessage("InstrumentIsLeft");
    SelectedReference = nullptr;
}

namespace {
const bool registered = [] {
    eng::Registry::Declare<InputHandler>("InputHandler")
        .Method("OnSnappingStart", &InputHandler::OnSnappingStart)
        .Method("DuringSnapping", &InputHandler::DuringSnapping)
        .Method("OnSnappingEnd", &InputHandler::OnSnappingEnd);
    return true;
}();
}  // namespace

}  // namespace game
