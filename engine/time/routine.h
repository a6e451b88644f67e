#pragma once
// Routines: resumable steps written as C++20 coroutines.
//
//   Routine Blink() {
//       co_await Seconds(0.3f);
//       ...
//   }
//   StartRoutine(Blink());
//
// Waits: NextFrame() resumes in the routine phase of the next frame; EndOfFrame() at the end of
// the current frame (after drawing); Seconds(s) in the first routine phase at least s game seconds
// after the wait began (and never in the same frame); Frames(n) n frames later; Until(pred) at once
// if pred holds, else in the first later routine phase where it holds. `co_await OtherRoutine()`
// runs the other routine as part of this one and continues when it ends.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace eng {

class Component;

enum class WaitKind { None, NextFrame, EndOfFrame, Seconds, Frames, Until, Child };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        long long sinceFrame = 0;
        double resumeAt = 0;
        long long resumeFrame = 0;
        std::function<bool()> pred;
        std::coroutine_handle<promise_type> parent{};
        uint64_t parentSlot = 0;  // the parent's slot id, checked before the parent is touched
        std::coroutine_handle<promise_type> child{};
        uint64_t slot = 0;  // scheduler slot id, 0 before it is started
        bool done = false;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_h(h) {}
    Routine(Routine&& o) noexcept : m_h(std::exchange(o.m_h, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (m_h) m_h.destroy();
            m_h = std::exchange(o.m_h, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (m_h) m_h.destroy();
    }
    Handle Release() { return std::exchange(m_h, {}); }
    bool Valid() const { return static_cast<bool>(m_h); }

    // co_await of a routine inside a routine.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child; }
        bool await_suspend(Handle parent);
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() && { return {Release()}; }

private:
    Handle m_h{};
};

// A started routine, as returned by StartRoutine; empty when nothing was started.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
void SuspendFor(Routine::promise_type& p, WaitKind kind);
}

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { detail::SuspendFor(h.promise(), WaitKind::NextFrame); }
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { detail::SuspendFor(h.promise(), WaitKind::EndOfFrame); }
    void await_resume() const noexcept {}
};

struct Seconds {
    float seconds;
    explicit Seconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

struct Frames {
    int frames;
    explicit Frames(int n) : frames(n) {}
    bool await_ready() const noexcept { return frames <= 0; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

struct Until {
    std::function<bool()> pred;
    explicit Until(std::function<bool()> p) : pred(std::move(p)) {}
    bool await_ready() const { return !pred || pred(); }
    void await_suspend(Routine::Handle h) {
        h.promise().pred = pred;
        detail::SuspendFor(h.promise(), WaitKind::Until);
    }
    void await_resume() const noexcept {}
};

// The scheduler of all routines of the run.
class Routines {
public:
    // Runs the first step at once. Returns an empty handle when the routine finished in that step.
    static RoutineHandle Start(Component* owner, Routine r);
    static void Stop(RoutineHandle h);
    static void StopAll(Component* owner);
    static bool IsRunning(RoutineHandle h);
    // Frame phases.
    static void RunFramePhase();
    static void RunEndOfFramePhase();
    static int Count();
    // Drops every routine (the start of a fresh run).
    static void Clear();
};

}  // namespace eng
