#pragma once
// Run-long state: static fields that live for one run of the app. Each registers how to go back
// to its default; the app resets them all when a run starts, so a fresh run in the same process
// (a test, a restart) starts from the same state as a freshly started program.
#include <functional>
#include <utility>

namespace eng {

class RunReset {
public:
    static void Register(std::function<void()> reset);
    static void ResetAll();
};

// A static field with a default that the run reset restores.
// Declare as `static inline RunLong<int> counter{0};` and use like the value.
template <class T>
class RunLong {
public:
    explicit RunLong(T def = T{}) : m_default(def), m_value(def) {
        RunReset::Register([this] { m_value = m_default; });
    }
    RunLong& operator=(const T& v) { m_value = v; return *this; }
    operator T&() { return m_value; }
    operator const T&() const { return m_value; }
    T& get() { return m_value; }
    const T& get() const { return m_value; }
    T* operator->() { return &m_value; }
    const T* operator->() const { return &m_value; }

private:
    T m_default;
    T m_value;
};

}  // namespace eng
