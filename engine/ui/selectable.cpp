/*
 * Resolves a binding's names to a live component and method, and calls that method with the
 * argument chosen for it. FindReceiver searches the target afresh on each use and nothing is
 * cached, so changes to the target's components take effect at the next call. The argument
 * functions and Invoke build on that search, and InvokeBindings runs a whole list through Invoke.
 * Static initialization declares the record that Read walks to decode a binding, and a check on
 * Selectable that makes the same search without calling anything.
 */
#include "engine/ui/selectable.h"

#include <sstream>

#include "engine/core/log.h"

namespace eng {

namespace {

const char* KindName(ArgKind k) {
    switch (k) {
        case ArgKind::None: return "no argument";
        case ArgKind::String: return "a string";
        case ArgKind::Int: return "an int";
        case ArgKind::Float: return "a float";
        case ArgKind::Bool: return "a bool";
        case ArgKind::Object: return "an object";
    }
    return "an unknown kind of argument";
}

// Accepts a null receiver, so the result of FindReceiver can be passed straight in; a missing
// receiver, missing type information and an undeclared method all give nullptr.
const MethodInfo* ReceivingMethod(const ButtonBinding& b, Component* receiver) {
    const TypeInfo* t = receiver ? receiver->Type() : nullptr;
    return t ? t->FindMethod(b.method) : nullptr;
}

}  // namespace

// With a component name, the first component of that type is returned even if it lacks the method,
// so callers must test for the method separately. Without one, having the method is what selects
// the component.
Component* ButtonBinding::FindReceiver(std::string* why) const {
    // Returns nullptr as a Component* so that each failing path can report and leave in one
    // statement; callers that don't need the reason pass no `why`.
    auto fail = [why](std::string text) -> Component* {
        if (why) *why = std::move(text);
        return nullptr;
    };
    GameObject* go = target.Get();
    // Get() gives null both for a handle that was never set and for one whose object is gone;
    // IsSet tells the two apart for the message.
    if (!go) return fail(target.IsSet() ? "its target object was destroyed" : "it has no target object");
    if (component.empty()) {
        for (auto& c : go->components()) {
            const TypeInfo* t = c->Type();
            if (t && t->FindMethod(method)) return c.get();
        }
        return fail("no component of " + go->Path() + " has a method " + method);
    }
    // An unregistered name is reported apart from a registered type the object lacks, so a
    // misspelt type doesn't read as a missing component.
    const TypeInfo* wanted = Registry::Find(component);
    if (!wanted) return fail("there is no component type " + component);
    for (auto& c : go->components()) {
        const TypeInfo* t = c->Type();
        // IsA also accepts derived types: a binding that names Selectable can be received by a
        // Toggle.
        if (t && t->IsA(*wanted)) return c.get();
    }
    return fail(go->Path() + " has no " + component);
}

// A stated kind is returned without any search, so it is known even while the target is missing.
ArgKind ButtonBinding::ArgumentKind() const {
    if (kind != ArgKind::None) return kind;
    const MethodInfo* m = ReceivingMethod(*this, FindReceiver());
    return m ? m->arg : ArgKind::None;
}

Arg ButtonBinding::Argument(std::optional<bool> dynamicValue) const {
    switch (ArgumentKind()) {
        case ArgKind::None: return {};
        case ArgKind::String: return stringArg;
        case ArgKind::Int: return intArg;
        case ArgKind::Float: return floatArg;
        // The optional is tested for holding a value, not for being true: a toggle going off
        // passes false even if boolArg is true. Without `dynamic`, or when the caller supplies no
        // value, the fixed boolArg is used.
        case ArgKind::Bool: return dynamicBool && dynamicValue ? *dynamicValue : boolArg;
        case ArgKind::Object: return objectArg;
    }
    return {};
}

// For a bool this is the fixed boolArg even when `dynamic` is set, since no toggle state is known
// here.
std::string ButtonBinding::ArgumentText() const {
    switch (ArgumentKind()) {
        case ArgKind::None: return "";
        case ArgKind::String: return stringArg;
        case ArgKind::Int: return std::to_string(intArg);
        case ArgKind::Float: {
            // A stream drops trailing zeros, so 0.5 becomes "0.5", where std::to_string would give
            // "0.500000".
            std::ostringstream s;
            s << floatArg;
            return s.str();
        }
        case ArgKind::Bool: return boolArg ? "true" : "false";
        case ArgKind::Object: return objectArg ? objectArg->Path() : "";
    }
    return "";
}

// True means that the method was called; it says nothing about what the method then did.
bool ButtonBinding::Invoke(const std::string& owner, std::optional<bool> dynamicValue) const {
    std::string why;
    Component* receiver = FindReceiver(&why);
    // For owner "Toggle Canvas/Sound", component "Panel" and method "OnMute" this starts the line
    // with "Toggle Canvas/Sound: cannot call Panel.OnMute"; with no component named, only the
    // method follows "call".
    std::string what = owner + ": cannot call " + (component.empty() ? "" : component + ".") + method;
    if (!receiver) {
        LogError(what + ": " + why);
        return false;
    }
    const MethodInfo* m = ReceivingMethod(*this, receiver);
    // Reached without a method only when the binding names a component, because the search without
    // a name already required the method.
    if (!m) {
        LogError(what + ": " + receiver->TypeName() + " on " + receiver->gameObject().Path() + " has no method " + method);
        return false;
    }
    // ArgKind::None means that no kind was stated, so it is never refused. After this test the
    // kind is either unstated or equal to the method's own, and Argument therefore picks the field
    // the method expects.
    if (kind != ArgKind::None && kind != m->arg) {
        LogError(what + ": the binding passes " + KindName(kind) + " but the method takes " + KindName(m->arg));
        return false;
    }
    m->call(*receiver, Argument(dynamicValue));
    return true;
}

// Only keys present in the JSON are written, so the other members of `v` keep the values they came
// with.
void FieldCodec<ButtonBinding>::Read(const Json& j, ButtonBinding& v, LoadContext& ctx) {
    const RecordInfo* r = FindRecord(std::type_index(typeid(ButtonBinding)));
    // The code below relies on Fail not returning, since `r` is dereferenced in the loop.
    if (!r) ctx.Fail("button bindings are not declared");
    if (!j.is_object()) ctx.Fail("expected an object");
    for (auto& [key, value] : j.items()) {
        const RecordField* f = nullptr;
        for (auto& rf : r->fields)
            if (rf.name == key) f = &rf;
        if (!f) {
            // An unknown key costs a warning and is skipped; the remaining keys are still read.
            ctx.Warn("unknown field \"" + key + "\" of ButtonBinding");
            continue;
        }
        f->read(&v, value, ctx);
    }
}

void InvokeBindings(const std::vector<ButtonBinding>& bindings, const std::string& owner,
                    std::optional<bool> dynamicValue) {
    std::vector<ButtonBinding> copy = bindings;
    // Results are ignored, so a binding that fails doesn't stop the ones after it. A binding that
    // a handler adds to the original list is not called in this round.
    for (const ButtonBinding& b : copy) b.Invoke(owner, dynamicValue);
}

namespace {
const bool registered = [] {
    // These are the names a file may write for "kind"; each number has to equal the value of the
    // enumerator it names.
    Registry::DeclareEnum<ArgKind>(
        {{"None", 0}, {"String", 1}, {"Int", 2}, {"Float", 3}, {"Bool", 4}, {"Object", 5}});
    // The first argument of each Field is the key used in files and may differ from the member:
    // "string" fills stringArg. Renaming a key makes files that still use the old one run into the
    // unknown-field warning in Read.
    Registry::DeclareRecord<ButtonBinding>("ButtonBinding")
        .Field("target", &ButtonBinding::target)
        .Field("component", &ButtonBinding::component)
        .Field("method", &ButtonBinding::method)
        .Field("kind", &ButtonBinding::kind)
        .Field("string", &ButtonBinding::stringArg)
        .Field("int", &ButtonBinding::intArg)
        .Field("float", &ButtonBinding::floatArg)
        .Field("bool", &ButtonBinding::boolArg)
        .Field("object", &ButtonBinding::objectArg)
        .Field("dynamic", &ButtonBinding::dynamicBool);
    // Every binding must reach a method that exists, so a mistyped handler is caught before a
    // child taps a button that does nothing.
    Registry::Declare<Selectable>("Selectable")
        .Field("interactable", &Selectable::interactable)
        .Requires([](Component& c, std::vector<std::string>& problems) {
            // Bindings() is virtual, so the check works without knowing which member of the
            // concrete element holds the list.
            const auto& bindings = static_cast<Selectable&>(c).Bindings();
            for (size_t i = 0; i < bindings.size(); ++i) {
                const ButtonBinding& b = bindings[i];
                std::string why;
                Component* receiver = b.FindReceiver(&why);
                if (!receiver) {
                    // The index is the position in the list, counted from 0, which tells apart
                    // bindings that share a method name.
                    problems.push_back("binding " + std::to_string(i) + " (" + b.method + "): " + why);
                } else if (!ReceivingMethod(b, receiver)) {
                    problems.push_back("binding " + std::to_string(i) + ": " + receiver->TypeName() + " has no method " +
                                       b.method);
                }
            }
        });
    return true;
}();
}  // namespace

}  // namespace eng
