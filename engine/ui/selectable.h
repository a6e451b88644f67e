#pragma once
// Elements the pointer can press (buttons, toggles), and the handlers the content binds to them.
//
// A binding names, in a scene file, a method of a component on some object, with an optional fixed
// argument:
//
//   {"target": "Canvas/Menu", "component": "GamePlayController", "method": "OnLoadScene",
//    "string": "Washroom1CleanUp"}
//
// Keys: target (object path), component (a registered type name; the first component of the target
// that is of that type or derives from it receives the call; empty: the first that declares the
// method), method, and the argument: string, int, float, bool, object (an object path). Which of
// them is passed follows the parameter the method declares; "kind" (None, String, Int, Float, Bool,
// Object) may state it, and then a method taking something else is refused. With "dynamic": true a
// toggle passes its new state in place of the fixed bool.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"

namespace eng {

// Every member has an initializer, so code can write {.target = go, .method = "OnPlay"}.
struct ButtonBinding {
    Handle<GameObject> target{};
    std::string component{};
    std::string method{};
    ArgKind kind = ArgKind::None;
    std::string stringArg{};
    int intArg = 0;
    float floatArg = 0;
    bool boolArg = false;
    Handle<GameObject> objectArg{};
    bool dynamicBool = false;

    // The component of the target that receives the call, or nullptr (with the reason in `why`).
    Component* FindReceiver(std::string* why = nullptr) const;
    // The kind of argument the call passes: `kind` when stated, else the receiving method's
    // parameter (None when there is no receiver).
    ArgKind ArgumentKind() const;
    // The argument the call passes; `dynamicValue` is a toggle's new state.
    Arg Argument(std::optional<bool> dynamicValue = {}) const;
    // The fixed argument as text (an object's path), as scripts name bindings; empty for none.
    std::string ArgumentText() const;
    // Calls the method. A missing target, component or method, or a method that takes another kind
    // of argument than the one stated, logs a line naming them (and `owner`, the element it belongs
    // to) and returns false.
    bool Invoke(const std::string& owner, std::optional<bool> dynamicValue = {}) const;
};

// Bindings are read as the record declared for them, and unlike plain records they take part in
// reference handling: a cloned button bound to an object of its own copy calls that copy, and the
// automation selectors follow a binding (.onClick[i]) to its target.
template <>
struct FieldCodec<ButtonBinding> {
    static constexpr bool kHoldsReferences = true;
    static std::string Name() { return "ButtonBinding"; }
    static void Read(const Json& j, ButtonBinding& v, LoadContext& ctx);
    static void Remap(ButtonBinding& v, const RemapTable& t) {
        FieldCodec<Handle<GameObject>>::Remap(v.target, t);
        FieldCodec<Handle<GameObject>>::Remap(v.objectArg, t);
    }
    static void Refs(const ButtonBinding& v, std::vector<Object*>& out) { out.push_back(v.target.Get()); }
};

// Invokes bindings in order, on a copy of the list, since handlers may change it.
void InvokeBindings(const std::vector<ButtonBinding>& bindings, const std::string& owner,
                    std::optional<bool> dynamicValue = {});

class Selectable : public Component {
public:
    bool interactable = true;

    // Interactable, active and enabled: the pointer can press it.
    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
    // What the pointer does when it presses and releases on this element.
    virtual void OnPointerClick() = 0;
    // The handlers this element calls, for scripts that find elements by what they are bound to.
    virtual const std::vector<ButtonBinding>& Bindings() const = 0;

protected:
    Selectable() = default;
    Selectable(const Selectable&) = default;
};

}  // namespace eng
