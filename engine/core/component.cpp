/*
 * Forwards a component's requests to the systems that hold the state: routines to Routines, named
 * or function calls to DelayedCalls, type lookups to Registry, activity changes to the owning
 * object. The component's own address is the owner key in those systems, so the destructor must
 * clear its entries there before the address goes stale.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/time/delayed_calls.h"

namespace eng {

Component::~Component() {
    Routines::StopAll(this);
    DelayedCalls::Cancel(this, "");
    World::Unregister(this);
}

Transform& Component::transform() const { return m_gameObject->transform(); }

// The flag is stored before the object refreshes, so the refresh sees the new value; a component
// with no object yet just keeps the flag.
void Component::SetEnabled(bool e) {
    if (m_enabled == e) return;
    m_enabled = e;
    if (m_gameObject) m_gameObject->RefreshActivity();
}

bool Component::isActiveAndEnabled() const {
    // enabledCalled keeps this false until OnEnable has been run, even when both flags are already
    // on.
    return m_enabled && m_gameObject && m_gameObject->activeInHierarchy() && m_state.enabledCalled;
}

bool Component::enabledInBuiltScene() const {
    if (!m_enabled || !m_gameObject) return false;
    for (const GameObject* go = m_gameObject; go; go = go->parent())
        if (!go->activeSelf()) return false;
    return true;
}

const TypeInfo* Component::Type() const { return Registry::Find(std::type_index(typeid(*this))); }

const std::string& Component::TypeName() const {
    static const std::string unknown = "(unregistered component)";
    const TypeInfo* t = Type();
    return t ? t->name : unknown;
}

// Refused only when both tests fail, so a disabled component on an active object can still start
// one.
RoutineHandle Component::StartRoutine(Routine routine) {
    // A component that is not active cannot run routines, as its object would not run them either.
    if (!m_state.enabledCalled && !(m_gameObject && m_gameObject->activeInHierarchy())) {
        LogError("Routine couldn't be started because " + (m_gameObject ? m_gameObject->name : std::string("the object")) +
                 " is inactive");
        return {};
    }
    return Routines::Start(this, std::move(routine));
}

RoutineHandle Component::StartRoutine(std::string_view method) {
    const TypeInfo* t = Type();
    const MethodInfo* m = t ? t->FindMethod(method) : nullptr;
    if (!m) {
        LogError("No routine named " + std::string(method) + " on " + TypeName());
        return {};
    }
    // A plain method registered under the name runs at once and gives back an empty handle.
    if (m->routine) return StartRoutine(m->routine(*this, {}));
    m->call(*this, {});
    return {};
}

void Component::StopRoutine(const RoutineHandle& h) { Routines::Stop(h); }
void Component::StopAllRoutines() { Routines::StopAll(this); }

void Component::CallLater(std::string_view method, float delay) {
    DelayedCalls::Add(this, std::string(method), {}, delay, -1);
}
void Component::CallRepeating(std::string_view method, float delay, float interval) {
    DelayedCalls::Add(this, std::string(method), {}, delay, interval);
}
void Component::CallLater(std::function<void()> fn, float delay) { DelayedCalls::Add(this, "", std::move(fn), delay, -1); }
void Component::CancelCall(std::string_view method) {
    // An empty name means every call of this owner to DelayedCalls, so it is ignored here;
    // CancelAllCalls is the way to ask for that.
    if (!method.empty()) DelayedCalls::Cancel(this, method);
}
void Component::CancelAllCalls() { DelayedCalls::Cancel(this, ""); }
bool Component::IsCallPending(std::string_view method) const { return DelayedCalls::IsPending(this, method); }

}  // namespace eng
