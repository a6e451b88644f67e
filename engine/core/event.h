#pragma once
// Multicast events. Handlers are added and removed by (object, method) identity, so adding the same
// method of the same object twice holds it twice and removing takes one away, as the content's
// enable/disable pairs expect. A raise works on a copy of the list: handlers may add or remove
// handlers while it runs; the change takes effect from the next raise.
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/run_reset.h"
#include "engine/core/trace.h"

namespace eng {

namespace detail {
struct HandlerKey {
    const void* object = nullptr;
    unsigned char method[2 * sizeof(void*) + sizeof(void*)] = {};
    bool operator==(const HandlerKey& o) const {
        return object == o.object && std::memcmp(method, o.method, sizeof(method)) == 0;
    }
};
template <class M>
HandlerKey MakeKey(const void* obj, M m) {
    static_assert(sizeof(M) <= sizeof(HandlerKey::method));
    HandlerKey k;
    k.object = obj;
    std::memcpy(k.method, &m, sizeof(M));
    return k;
}
template <class A>
Json TraceArg(const A& a) {
    if constexpr (std::is_convertible_v<A, std::string>) return std::string(a);
    else if constexpr (std::is_arithmetic_v<A>) return a;
    else return nullptr;
}
}  // namespace detail

template <class... Args>
class Event {
public:
    Event() = default;
    // A named event writes an `event` trace record on every raise.
    explicit Event(std::string name) : m_name(std::move(name)) {}

    template <class T, class R>
    void Add(T* obj, R (T::*method)(Args...)) {
        m_handlers.push_back({detail::MakeKey(obj, method), [obj, method](Args... a) { (obj->*method)(a...); }});
    }
    template <class T, class R>
    void Remove(T* obj, R (T::*method)(Args...)) {
        Remove(detail::MakeKey(obj, method));
    }
    // A plain function handler, identified by the key the caller gives.
    void Add(const void* key, std::function<void(Args...)> fn) {
        m_handlers.push_back({detail::MakeKey(key, 0), std::move(fn)});
    }
    void Remove(const void* key) { Remove(detail::MakeKey(key, 0)); }

    void Raise(Args... args) {
        if (!m_name.empty()) {
            Json f = {{"name", m_name}};
            if constexpr (sizeof...(Args) == 1) f["arg"] = detail::TraceArg(args...);
            Trace::Write("event", std::move(f));
        }
        if (m_handlers.empty()) return;
        auto copy = m_handlers;
        for (auto& h : copy) h.fn(args...);
    }
    void operator()(Args... args) { Raise(args...); }

    int Count() const { return static_cast<int>(m_handlers.size()); }
    bool Empty() const { return m_handlers.empty(); }
    void Clear() { m_handlers.clear(); }
    const std::string& Name() const { return m_name; }

private:
    struct Handler {
        detail::HandlerKey key;
        std::function<void(Args...)> fn;
    };
    void Remove(const detail::HandlerKey& k) {
        for (auto it = m_handlers.end(); it != m_handlers.begin();) {
            --it;
            if (it->key == k) {
                m_handlers.erase(it);
                return;
            }
        }
    }
    std::string m_name;
    std::vector<Handler> m_handlers;
};

// A static event: run-long, so the run reset drops every subscriber.
template <class... Args>
class StaticEvent : public Event<Args...> {
public:
    explicit StaticEvent(std::string name) : Event<Args...>(std::move(name)) {
        RunReset::Register([this] { this->Clear(); });
    }
};

}  // namespace eng
