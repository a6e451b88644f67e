/*
 * Keeps pending calls in one vector and makes the due ones when RunPhase is called. Cancelling
 * only sets a flag, so entries keep their places while the phase walks them, and the phase erases
 * the flagged ones at its end.
 */
#include "engine/time/delayed_calls.h"

#include <vector>

#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/time/clock.h"

namespace eng {

namespace {
struct Call {
    Component* owner;
    // Tested before the call is made, since the raw `owner` pointer cannot tell whether the
    // component still exists.
    Handle<Component> alive;
    std::string method;
    std::function<void()> fn;
    double at;
    float interval;
    long long addedFrame;
    bool cancelled = false;
};
std::vector<Call>& Calls() {
    static std::vector<Call> c;
    return c;
}
}  // namespace

void DelayedCalls::Add(Component* owner, std::string method, std::function<void()> fn, float delay, float interval) {
    Calls().push_back({owner, Handle<Component>(owner), std::move(method), std::move(fn),
                       Time::time() + static_cast<double>(delay), interval, Time::frameCount()});
}

void DelayedCalls::Cancel(Component* owner, std::string_view method) {
    for (auto& c : Calls())
        if (c.owner == owner && (method.empty() || c.method == method)) c.cancelled = true;
}

bool DelayedCalls::IsPending(const Component* owner, std::string_view method) {
    for (auto& c : Calls())
        if (!c.cancelled && c.owner == owner && (method.empty() || c.method == method)) return true;
    return false;
}

void DelayedCalls::RunPhase() {
    auto& calls = Calls();
    size_t n = calls.size();
    // n is taken before the loop, so calls added meanwhile wait for a later phase; the second test
    // covers a call that runs Clear.
    for (size_t i = 0; i < n && i < calls.size(); ++i) {
        if (calls[i].cancelled) continue;
        if (!calls[i].alive) {
            calls[i].cancelled = true;
            continue;
        }
        // A call is due no earlier than the frame after it was made.
        if (Time::frameCount() <= calls[i].addedFrame || Time::time() + kTimeEpsilon < calls[i].at) continue;
        // Copy out: the call may add calls (growing the vector).
        Component* owner = calls[i].owner;
        std::string method = calls[i].method;
        auto fn = calls[i].fn;
        // Settled before the call runs, so the entry is not touched afterwards and a cancel from
        // inside a repeating call holds. Repeats count from the due time, not from now: due at 1.0
        // with interval 0.5 and made at 1.02, the next is due at 1.5.
        if (calls[i].interval < 0) calls[i].cancelled = true;
        else calls[i].at += calls[i].interval > 0 ? calls[i].interval : Time::deltaTime();
        RunGuarded("The delayed call " + method, [&] {
            if (fn) {
                fn();
            } else if (!CallMethod(*owner, method)) {
                LogError("Trying to call method " + method + " on " + owner->TypeName() + ", which has no such method");
            }
        });
    }
    std::erase_if(calls, [](const Call& c) { return c.cancelled; });
}

int DelayedCalls::Count() {
    int n = 0;
    for (auto& c : Calls())
        if (!c.cancelled) ++n;
    return n;
}

void DelayedCalls::Clear() { Calls().clear(); }

}  // namespace eng
