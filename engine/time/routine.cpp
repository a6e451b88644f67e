/*
 * Runs coroutines as game routines that take turns. Each has a slot, found by id, which holds its
 * coroutine handle; awaiting records the wait in the promise, and the frame phase or the
 * end-of-frame phase resumes the routine once that wait is over. Start runs the first step at
 * once, and a routine that awaits another runs that child's first step inside its own. A step may
 * start or stop routines, so slots are looked up again by id after game code has run.
 */
#include "engine/time/routine.h"

#include <exception>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/time/clock.h"

namespace eng {

namespace {

// An empty `h` marks an ended routine whose slot awaits Compact. While `running` is above zero the
// frame is executing, or its predicate is, so a stop only sets `stopped`.
struct Slot {
    uint64_t id = 0;
    Routine::Handle h{};
    Component* owner = nullptr;
    bool stopped = false;
    int running = 0;
};

struct SchedulerState {
    std::vector<Slot> slots;
    std::unordered_map<uint64_t, size_t> index;
    uint64_t nextId = 1;
    bool dirty = false;
};

SchedulerState& S() {
    static SchedulerState s;
    return s;
}

// The pointer holds only until slots are added or compacted; keep the id across anything that can
// run game code.
Slot* Find(uint64_t id) {
    auto& s = S();
    auto it = s.index.find(id);
    if (it == s.index.end()) return nullptr;
    Slot& sl = s.slots[it->second];
    return sl.h ? &sl : nullptr;
}

// Moves slots and so changes their positions, which is why the phases call it only after their
// loops. Order is kept.
void Compact() {
    auto& s = S();
    if (!s.dirty) return;
    std::vector<Slot> kept;
    kept.reserve(s.slots.size());
    for (auto& sl : s.slots)
        if (sl.h) kept.push_back(sl);
    s.slots.swap(kept);
    s.index.clear();
    for (size_t i = 0; i < s.slots.size(); ++i) s.index[s.slots[i].id] = i;
    s.dirty = false;
}

uint64_t AddSlot(Routine::Handle h, Component* owner) {
    auto& s = S();
    uint64_t id = s.nextId++;
    h.promise().slot = id;
    s.index[id] = s.slots.size();
    s.slots.push_back({id, h, owner, false, 0});
    return id;
}

// Destroys a routine's frame and its running child's, now or, while it runs, once it suspends.
void Kill(uint64_t id) {
    Slot* sl = Find(id);
    if (!sl) return;
    if (sl->running > 0) {
        sl->stopped = true;
        return;
    }
    Routine::Handle h = sl->h;
    // Read now, because the promise is destroyed along with the frame.
    uint64_t childSlot = h.promise().child ? h.promise().child.promise().slot : 0;
    // A child that outlives its parent must not continue it.
    if (childSlot)
        if (Slot* cs = Find(childSlot)) cs->h.promise().parentSlot = 0;
    // A parent that outlives this routine must not reach its frame any more (a child stopped in
    // its first step, while the parent was still starting it, leaves the parent waiting).
    if (uint64_t pid = h.promise().parentSlot)
        if (Slot* ps = Find(pid)) ps->h.promise().child = {};
    // The slot is emptied before the frame is destroyed, so destructors of the routine's locals
    // that call back in here no longer find this id.
    sl->h = {};
    S().dirty = true;
    S().index.erase(id);
    h.destroy();
    if (childSlot) Kill(childSlot);
}

void Resume(uint64_t id);

// Called after a step of `id` returns: ends stopped or finished routines, continues a parent.
void AfterStep(uint64_t id) {
    Slot* sl = Find(id);
    if (!sl) return;
    if (sl->stopped) {
        sl->running = 0;
        Kill(id);
        return;
    }
    Routine::Handle h = sl->h;
    if (!h.promise().done) return;
    uint64_t pid = h.promise().parentSlot;
    sl->h = {};
    S().dirty = true;
    S().index.erase(id);
    h.destroy();
    // The parent continues within the same call, so a chain of nested routines that end together
    // unwinds in one frame.
    if (pid) {
        if (Slot* ps = Find(pid)) {
            ps->h.promise().child = {};
            ps->h.promise().wait = WaitKind::None;
            Resume(pid);
        }
    }
}

void Resume(uint64_t id) {
    Slot* sl = Find(id);
    if (!sl) return;
    Routine::Handle h = sl->h;
    h.promise().wait = WaitKind::None;
    // Makes a routine that stops itself wait for its own suspension instead of destroying the
    // frame it is executing in.
    ++sl->running;
    h.resume();
    // The slot vector may have grown while the routine ran.
    if (Slot* again = Find(id)) again->running = 0;
    AfterStep(id);
}

// Comparing with sinceFrame makes a wait last at least until the next frame, even Seconds of 0. A
// Frames wait of 3 begun in frame 10 is due in frame 13. Child and end-of-frame waits give false
// here, as AfterStep and the end-of-frame phase resume those.
bool Due(const Routine::promise_type& p) {
    long long f = Time::frameCount();
    switch (p.wait) {
        case WaitKind::NextFrame: return f > p.sinceFrame;
        case WaitKind::Seconds: return f > p.sinceFrame && Time::time() + kTimeEpsilon >= p.resumeAt;
        case WaitKind::Frames: return f >= p.resumeFrame;
        case WaitKind::Until: return f > p.sinceFrame && (!p.pred || p.pred());
        default: return false;
    }
}

}  // namespace

void Routine::promise_type::unhandled_exception() {
    std::string what = "unknown exception";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    LogError("A routine stopped on an error: " + what);
    // Lets the error end the routine like a normal finish: its slot is released and a waiting
    // parent goes on.
    done = true;
}

namespace detail {
void SuspendFor(Routine::promise_type& p, WaitKind kind) {
    p.wait = kind;
    p.sinceFrame = Time::frameCount();
}
}  // namespace detail

void Seconds::await_suspend(Routine::Handle h) {
    h.promise().resumeAt = Time::time() + static_cast<double>(seconds);
    detail::SuspendFor(h.promise(), WaitKind::Seconds);
}

void Frames::await_suspend(Routine::Handle h) {
    h.promise().resumeFrame = Time::frameCount() + frames;
    detail::SuspendFor(h.promise(), WaitKind::Frames);
}

// Returning false resumes the parent at once, true leaves it suspended. The child takes over the
// parent's owner, so StopAll for that owner reaches both.
bool Routine::ChildAwaiter::await_suspend(Handle parent) {
    Slot* ps = Find(parent.promise().slot);
    Component* owner = ps ? ps->owner : nullptr;
    child.promise().parent = parent;
    child.promise().parentSlot = parent.promise().slot;
    parent.promise().child = child;
    parent.promise().wait = WaitKind::Child;
    uint64_t cid = AddSlot(child, owner);
    Slot* cs = Find(cid);
    ++cs->running;
    child.resume();
    if (Slot* again = Find(cid)) again->running = 0;
    Slot* c2 = Find(cid);
    if (c2 && !c2->stopped && child.promise().done) {
        // Finished in its first step: the parent goes on without suspending.
        c2->h = {};
        S().dirty = true;
        S().index.erase(cid);
        child.destroy();
        parent.promise().child = {};
        parent.promise().wait = WaitKind::None;
        return false;
    }
    if (c2 && c2->stopped) {
        c2->running = 0;
        Kill(cid);
    }
    return true;
}

RoutineHandle Routines::Start(Component* owner, Routine r) {
    Routine::Handle h = r.Release();
    if (!h) return {};
    uint64_t id = AddSlot(h, owner);
    Resume(id);
    // A routine that ended in its first step gives an empty handle; id 0 is free for that because
    // ids start at 1.
    return Find(id) ? RoutineHandle{id} : RoutineHandle{};
}

void Routines::Stop(RoutineHandle h) {
    if (h.id) Kill(h.id);
}

void Routines::StopAll(Component* owner) {
    auto& s = S();
    // Ids are collected first because Kill also ends children, which may be in this list; an id
    // already gone is ignored.
    std::vector<uint64_t> ids;
    for (auto& sl : s.slots)
        if (sl.h && sl.owner == owner) ids.push_back(sl.id);
    for (uint64_t id : ids) Kill(id);
}

bool Routines::IsRunning(RoutineHandle h) { return h.id && Find(h.id) != nullptr; }

void Routines::RunFramePhase() {
    auto& s = S();
    // Routines started during the loop lie past n and have had their first step already.
    size_t n = s.slots.size();
    for (size_t i = 0; i < n && i < s.slots.size(); ++i) {
        Slot& sl = s.slots[i];
        if (!sl.h || sl.running) continue;
        // A wait's predicate is game code: it may start routines, which moves the slots, or stop
        // this routine, whose frame holds the predicate. Counting as running defers such a stop.
        uint64_t id = sl.id;
        ++sl.running;
        bool due = Due(sl.h.promise());
        Slot* again = Find(id);
        again->running = 0;
        if (again->stopped) Kill(id);
        else if (due) Resume(id);
    }
    Compact();
}

void Routines::RunEndOfFramePhase() {
    auto& s = S();
    // Listed beforehand, so a routine that waits for the end of the frame again is not resumed
    // twice in one phase. The wait is checked again because an earlier routine may have changed
    // it.
    std::vector<uint64_t> waiting;
    for (auto& sl : s.slots)
        if (sl.h && !sl.running && sl.h.promise().wait == WaitKind::EndOfFrame) waiting.push_back(sl.id);
    for (uint64_t id : waiting)
        if (Slot* sl = Find(id); sl && sl->h.promise().wait == WaitKind::EndOfFrame) Resume(id);
    Compact();
}

int Routines::Count() {
    int n = 0;
    for (auto& sl : S().slots)
        if (sl.h) ++n;
    return n;
}

// Starts with routines that have no parent, as Kill takes their children along. nextId is not
// reset, so a handle from before cannot match a later routine.
void Routines::Clear() {
    auto& s = S();
    std::vector<uint64_t> ids;
    for (auto& sl : s.slots)
        if (sl.h && !sl.h.promise().parent) ids.push_back(sl.id);
    for (uint64_t id : ids) Kill(id);
    for (auto& sl : s.slots)
        if (sl.h) {
            sl.h.destroy();
            sl.h = {};
        }
    s.slots.clear();
    s.index.clear();
    s.dirty = false;
}

}  // namespace eng
