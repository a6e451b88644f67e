#pragma once
// Calls by name after a delay, once or repeating. They belong to a component and end with it;
// like the content expects, switching the component's object off does not cancel them.
#include <functional>
#include <string>
#include <string_view>

namespace eng {

class Component;

class DelayedCalls {
public:
    // interval < 0: once.
    static void Add(Component* owner, std::string method, std::function<void()> fn, float delay, float interval);
    static void Cancel(Component* owner, std::string_view method);  // empty method: all of the owner's
    static bool IsPending(const Component* owner, std::string_view method);
    static void RunPhase();
    static int Count();
    static void Clear();
};

}  // namespace eng
