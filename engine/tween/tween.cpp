/*
 * Runs timed changes of positions, rotations, scales, colours, sizes, fill amounts and plain
 * values. The Tweens functions check their object, append a record to the `incoming` list and
 * return a handle holding its id; the handle's setters look the record up by that id and do
 * nothing once it is gone. RunPhase moves records from earlier frames to `active` and steps each
 * one through its delay, start, legs and end. Start values are read when the delay is over, not
 * when the tween is made. Cancelling sets a flag, and RunPhase frees flagged records after its
 * loop, which keeps callbacks from pulling a running tween away.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/color_target.h"
#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/run_reset.h"
#include "engine/core/transform.h"
#include "engine/time/clock.h"

namespace eng {

namespace {

// Decides what type `target` is cast to and how many of the from and to numbers count. A new kind
// needs matching cases in Width, ReadStart and Apply; Width falls back to 3 for one it does not
// list.
enum class Kind : uint8_t {
    Position,
    LocalPosition,
    PositionAxis,
    Anchored,
    AnchoredAxis,
    Euler,
    RotateAround,
    Scale,
    Color,
    Alpha,
    Size,
    Fill,
    Value,
    Value3,
    Path,
    PathLocal,
};

// How many numbers the start and end values of a kind have.
int Width(Kind k) {
    switch (k) {
        case Kind::PositionAxis:
        case Kind::AnchoredAxis:
        // One number, the angle, although `to` also carries the axis in its places 1 to 3.
        case Kind::RotateAround:
        case Kind::Alpha:
        case Kind::Fill:
        case Kind::Value: return 1;
        case Kind::Size: return 2;
        case Kind::Color: return 4;
        // Width 0 matches no SetFrom overload, so a path refuses a start value; its start comes
        // from its points.
        case Kind::Path:
        case Kind::PathLocal: return 0;
        default: return 3;
    }
}

constexpr int kPathSamples = 8;  // length samples per path segment, for an even speed along it

// For n points there are n + 2 entries in `points` and 8(n - 1) + 1 in `lengths`: three points
// give 5 and 17.
struct Path {
    std::vector<Vec3> given;   // as passed in
    std::vector<Vec3> points;  // the given points with a mirrored point before and after
    std::vector<float> lengths;  // length from the start at each sample, kPathSamples per segment
};

// Runs from p1 at u = 0 to p2 at u = 1. The outer points p0 and p3 shape only the direction at the
// two ends, so neighbouring segments join without a kink.
Vec3 CatmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float u) {
    float u2 = u * u;
    float u3 = u2 * u;
    return (p1 * 2.0f + (p2 - p0) * u + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * u2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * u3) *
           0.5f;
}

// Segment s joins given points s and s + 1, which sit one place later in `points` because of the
// mirrored point in front.
Vec3 SegmentPoint(const Path& p, size_t segment, float u) {
    return CatmullRom(p.points[segment], p.points[segment + 1], p.points[segment + 2], p.points[segment + 3], u);
}

// Needs at least two points, which Start provides. The mirrored outer points give the end segments
// the neighbours the spline asks for: points at x = 0 and 10 get -10 and 20, and the curve between
// them is a straight line at even speed.
void BuildPath(Path& p, const std::vector<Vec3>& pts) {
    size_t n = pts.size();
    p.points.clear();
    p.points.reserve(n + 2);
    p.points.push_back(pts[0] * 2.0f - pts[1]);
    p.points.insert(p.points.end(), pts.begin(), pts.end());
    p.points.push_back(pts[n - 1] * 2.0f - pts[n - 2]);
    p.lengths.assign(1, 0.0f);
    Vec3 prev = pts[0];
    for (size_t s = 0; s + 1 < n; ++s) {
        for (int k = 1; k <= kPathSamples; ++k) {
            Vec3 q = SegmentPoint(p, s, static_cast<float>(k) / kPathSamples);
            // Running sums of straight distances between samples, so the list never falls and
            // PathPoint can search it by halving.
            p.lengths.push_back(p.lengths.back() + Distance(prev, q));
            prev = q;
        }
    }
}

// Finds the point at fraction f of the length rather than of the curve parameter, which evens out
// the speed over short and long segments. On a straight path from 0 to 10, f = 0.3 asks for length
// 3, which lies 0.4 of the way from sample 2 (2.5) to sample 3 (3.75); u is then 2.4 / 8 = 0.3.
// Factors beyond 0 and 1 from overshooting curves stay at the end points.
Vec3 PathPoint(const Path& p, float f) {
    size_t n = p.points.size() - 2;
    if (!(f > 0.0f)) return p.points[1];
    if (f >= 1.0f) return p.points[n];
    float total = p.lengths.back();
    // When all points coincide there is no length to divide up, so the tween rests on the first.
    if (!(total > 0.0f)) return p.points[1];
    float d = f * total;
    size_t i = static_cast<size_t>(std::upper_bound(p.lengths.begin(), p.lengths.end(), d) - p.lengths.begin());
    // upper_bound gives the first sample beyond d; the clamp keeps a span on both sides of it, and
    // the final -1 turns it into the index of the span's first sample.
    i = std::clamp<size_t>(i, 1, p.lengths.size() - 1) - 1;
    float span = p.lengths[i + 1] - p.lengths[i];
    float frac = span > 0.0f ? (d - p.lengths[i]) / span : 0.0f;
    size_t segment = i / kPathSamples;
    float u = (static_cast<float>(i % kPathSamples) + frac) / kPathSamples;
    return SegmentPoint(p, segment, u);
}

// What most tweens never need, kept apart so the per-frame data stays small.
struct Extra {
    std::string name;
    std::function<void(float)> onUpdate;
    std::function<void(Vec3)> onUpdateVec3;
    std::function<void()> onComplete;
    bool hasMessage = false;
    Handle<GameObject> receiver;
    std::string method;
    Arg arg;
    std::vector<EaseKey> curve;
    Path path;
};

// Records are stored by value in the two lists, so a pointer to one is good only until its list
// grows, is compacted or is cleared.
struct Tween {
    uint64_t id = 0;
    // The cell of the driven component (or of a value tween's owner); empty for ownerless values.
    std::shared_ptr<Object*> alive;
    // Compared with the object passed to Cancel, Pause, Resume and IsTweening, and not
    // dereferenced here.
    GameObject* owner = nullptr;
    // Holds exactly the pointer type that ReadStart and Apply cast back to. Storing a component
    // pointer where ColorTarget is expected would break the cast, since a base class may sit at
    // another address.
    void* target = nullptr;
    double time = 0;  // before the start: time waited; after: time into the current leg
    float duration = 1.0f;
    float delay = 0.0f;
    // Above 0 it overrides the duration, which Start then works out from the distance; 0 leaves
    // the duration alone.
    float speed = 0.0f;
    int legsLeft = 1;  // legs (one way each) until it completes; -1 endless
    long long createdFrame = 0;
    float from[4] = {0, 0, 0, 0};
    float to[4] = {0, 0, 0, 0};
    float aux[4] = {0, 0, 0, 1};  // RotateAround: the local rotation at the start
    Kind kind = Kind::Value;
    Ease ease = Ease::EaseOutExpo;
    LoopType loop = LoopType::None;
    uint8_t axis = 0;
    bool started = false;
    bool paused = false;
    bool dead = false;
    bool hasFrom = false;
    bool reverse = false;  // on the way back of a ping-pong cycle
    std::unique_ptr<Extra> extra;

    Extra& GetExtra() {
        if (!extra) extra = std::make_unique<Extra>();
        return *extra;
    }
    // A tween without a cell depends on no object and counts as live until it is killed. With a
    // cell, a null inside it means the object is gone.
    bool Live() const { return !dead && (!alive || *alive); }
};

struct State {
    // Both lists stay sorted by id: ids only grow, new tweens go to the end of `incoming`, and they
    // move over to the end of `active` in order.
    std::vector<Tween> active;
    std::vector<Tween> incoming;
    // Starts at 1 because Find treats 0 as no tween.
    uint64_t nextId = 1;
    // Set while RunPhase steps the tweens; it blocks a nested call and tells a reset to flag
    // records instead of freeing them.
    bool running = false;
    bool needsCompaction = false;
};

State& S() {
    // A local static is built on first use, so the state is ready even for code that runs during
    // static initialization.
    static State s;
    return s;
}

// Only flags the tween. Its memory, callbacks included, stays until RunPhase compacts the lists,
// and no completion callback runs.
void Kill(Tween& t) {
    t.dead = true;
    S().needsCompaction = true;
}

const bool resetRegistered = [] {
    RunReset::Register([] {
        State& s = S();
        // A reset from inside a callback must not free the tween whose callback is running.
        if (s.running) {
            for (auto& t : s.active) Kill(t);
        } else {
            s.active.clear();
        }
        // Can be cleared even during the loop, because callbacks run from tweens in `active`
        // alone.
        s.incoming.clear();
        // The ids may start over because `active` is now empty or holds only dead tweens, which
        // are swept before new ones join it.
        s.nextId = 1;
    });
    Registry::DeclareEnum<LoopType>({{"None", 0}, {"Loop", 1}, {"PingPong", 2},
                                     {"none", 0}, {"loop", 1}, {"pingPong", 2}, {"ping-pong", 2}});
    return true;
}();

Tween* FindIn(std::vector<Tween>& v, uint64_t id) {
    // The binary search relies on the list being sorted by id. A dead tween counts as not found
    // even while it still takes up a place.
    auto it = std::lower_bound(v.begin(), v.end(), id, [](const Tween& t, uint64_t i) { return t.id < i; });
    if (it == v.end() || it->id != id || it->dead) return nullptr;
    return &*it;
}

// Null means the tween has ended, was cancelled or never existed. Callers use the pointer at once
// and do not keep it.
Tween* Find(uint64_t id) {
    if (id == 0) return nullptr;
    State& s = S();
    if (Tween* t = FindIn(s.active, id)) return t;
    return FindIn(s.incoming, id);
}

// Visits waiting tweens as well as active ones. The function passed in must not make tweens, since
// growing `incoming` would invalidate the loop over it.
template <class F>
void ForEach(F&& f) {
    State& s = S();
    for (auto& t : s.active)
        if (!t.dead) f(t);
    for (auto& t : s.incoming)
        if (!t.dead) f(t);
}

bool ValidSeconds(float seconds, const char* what) {
    // Refuses NaN, infinity and negative numbers. The caller puts in the 0 that the message
    // announces.
    if (std::isfinite(seconds) && seconds >= 0.0f) return true;
    LogError(std::string("Tween: the ") + what + " " + std::to_string(seconds) +
             " is not a number of seconds of at least 0; 0 is used");
    return false;
}

// Copies four numbers from `to` whatever the kind, so callers pad narrower values. The new tween
// is then the last of `incoming`, and callers finish setting it up through back(); no other tween
// may be made in between.
TweenHandle Make(Kind kind, GameObject* owner, void* target, std::shared_ptr<Object*> alive, const float* to,
                 float time) {
    Tween t;
    t.id = S().nextId++;
    t.kind = kind;
    t.owner = owner;
    t.target = target;
    t.alive = std::move(alive);
    t.duration = ValidSeconds(time, "duration") ? time : 0.0f;
    t.createdFrame = Time::frameCount();
    for (int i = 0; i < 4; ++i) t.to[i] = to[i];
    uint64_t id = t.id;
    S().incoming.push_back(std::move(t));
    return TweenHandle(id);
}

bool CheckObject(GameObject* go, const char* what) {
    if (go) return true;
    LogError(std::string("Tweens::") + what + ": no object given; no tween is made");
    return false;
}

TweenHandle MakeTransform(Kind kind, GameObject* go, Vec3 to, float time, const char* what, uint8_t axis = 0) {
    if (!CheckObject(go, what)) return {};
    Transform* tr = &go->transform();
    // For the kinds that move along one axis, the target value travels in x, since they read only
    // the first number; `axis` says which coordinate it applies to.
    float v[4] = {to.x, to.y, to.z, 0};
    TweenHandle h = Make(kind, go, tr, tr->Cell(), v, time);
    S().incoming.back().axis = axis;
    return h;
}

TweenHandle MakeRect(Kind kind, GameObject* go, Vec3 to, float time, const char* what, uint8_t axis = 0) {
    if (!CheckObject(go, what)) return {};
    // Unlike the transform, a RectTransform may be missing, so this is tested before anything is
    // added to the list.
    RectTransform* rt = go->rectTransform();
    if (!rt) {
        LogError(std::string("Tweens::") + what + ": " + go->name + " has no RectTransform; no tween is made");
        return {};
    }
    float v[4] = {to.x, to.y, to.z, 0};
    TweenHandle h = Make(kind, go, rt, rt->Cell(), v, time);
    S().incoming.back().axis = axis;
    return h;
}

// The component behind an interface, for its liveness; the object's transform when the interface
// is implemented by something that is not a component.
template <class I>
std::shared_ptr<Object*> CellOf(GameObject* go, I* target) {
    if (auto* c = dynamic_cast<Component*>(target)) return c->Cell();
    return go->transform().Cell();
}

// Takes the first component, in component order, whose colour kind matches. colorKind also indexes
// the table of names in the error message, so it must be 0, 1 or 2.
TweenHandle MakeColor(Kind kind, GameObject* go, int colorKind, eng::Color to, float time, const char* what) {
    if (!CheckObject(go, what)) return {};
    ColorTarget* target = nullptr;
    for (auto& c : go->components()) {
        auto* ct = dynamic_cast<ColorTarget*>(c.get());
        if (ct && ct->ColorKind() == colorKind) {
            target = ct;
            break;
        }
    }
    if (!target) {
        static const char* const kKinds[] = {"UI graphic", "sprite", "material"};
        LogError(std::string("Tweens::") + what + ": " + go->name + " has no " + kKinds[colorKind] +
                 " colour; no tween is made");
        return {};
    }
    float v[4] = {to.r, to.g, to.b, to.a};
    return Make(kind, go, target, CellOf(go, target), v, time);
}

void ReadStart(Tween& t) {
    switch (t.kind) {
        case Kind::Position: {
            Vec3 p = static_cast<Transform*>(t.target)->position();
            t.from[0] = p.x, t.from[1] = p.y, t.from[2] = p.z;
            break;
        }
        case Kind::LocalPosition: {
            Vec3 p = static_cast<Transform*>(t.target)->localPosition();
            t.from[0] = p.x, t.from[1] = p.y, t.from[2] = p.z;
            break;
        }
        case Kind::PositionAxis: t.from[0] = static_cast<Transform*>(t.target)->position()[t.axis]; break;
        case Kind::Anchored: {
            Vec3 p = static_cast<RectTransform*>(t.target)->anchoredPosition3D();
            t.from[0] = p.x, t.from[1] = p.y, t.from[2] = p.z;
            break;
        }
        case Kind::AnchoredAxis:
            t.from[0] = static_cast<RectTransform*>(t.target)->anchoredPosition3D()[t.axis];
            break;
        case Kind::Euler: {
            Vec3 e = static_cast<Transform*>(t.target)->localEulerAngles();
            // Shifts each start angle by whole turns to within 180 degrees of its target, so each
            // takes the short way. From 350 to 10 the remainder of 340 is -20 and the start
            // becomes -10, a turn of 20 degrees instead of 340.
            for (int i = 0; i < 3; ++i) t.from[i] = t.to[i] + std::remainder(e[i] - t.to[i], 360.0f);
            break;
        }
        case Kind::RotateAround: t.from[0] = 0; break;
        case Kind::Scale: {
            Vec3 s = static_cast<Transform*>(t.target)->localScale();
            t.from[0] = s.x, t.from[1] = s.y, t.from[2] = s.z;
            break;
        }
        case Kind::Color: {
            eng::Color c = static_cast<ColorTarget*>(t.target)->GetColor();
            t.from[0] = c.r, t.from[1] = c.g, t.from[2] = c.b, t.from[3] = c.a;
            break;
        }
        case Kind::Alpha: t.from[0] = static_cast<ColorTarget*>(t.target)->GetColor().a; break;
        case Kind::Size: {
            Vec2 s = static_cast<RectTransform*>(t.target)->size();
            t.from[0] = s.x, t.from[1] = s.y;
            break;
        }
        case Kind::Fill: t.from[0] = static_cast<FillTarget*>(t.target)->GetFill(); break;
        case Kind::Value:
        case Kind::Value3:
        case Kind::Path:
        case Kind::PathLocal: break;
    }
}

// Straight-line distance over the numbers that count: degrees for RotateAround, all four channels
// for a colour, and the measured length for a path. A path must have been built first, since its
// length list is empty until then.
float TweenDistance(const Tween& t) {
    if (t.kind == Kind::Path || t.kind == Kind::PathLocal) return t.extra->path.lengths.back();
    float sum = 0;
    for (int i = 0, n = Width(t.kind); i < n; ++i) sum += (t.to[i] - t.from[i]) * (t.to[i] - t.from[i]);
    return std::sqrt(sum);
}

void ApplySpeed(Tween& t) {
    // A distance of 5 at speed 2 gives 2.5 seconds. A distance of 0 gives a duration of 0, and the
    // tween reaches its end in that step.
    if (t.speed > 0.0f) t.duration = TweenDistance(t) / t.speed;
}

// Reads what the tween starts from, once its delay is over.
void Start(Tween& t) {
    // Runs once per tween, from Advance. A second run would turn the axis of a RotateAround into
    // the parent's space twice.
    t.started = true;
    if (t.kind == Kind::Path || t.kind == Kind::PathLocal) {
        Path& p = t.extra->path;
        std::vector<Vec3> pts = p.given;
        // A single point is a destination, so the object's current place goes in front to make the
        // two points BuildPath needs.
        if (pts.size() == 1) {
            auto* tr = static_cast<Transform*>(t.target);
            pts.insert(pts.begin(), t.kind == Kind::Path ? tr->position() : tr->localPosition());
        }
        BuildPath(p, pts);
    } else if (t.kind == Kind::RotateAround) {
        auto* tr = static_cast<Transform*>(t.target);
        Quat q = tr->localRotation();
        t.aux[0] = q.x, t.aux[1] = q.y, t.aux[2] = q.z, t.aux[3] = q.w;
        // The axis, a world direction, in the parent's space, where the local rotation lives.
        Vec3 axis{t.to[1], t.to[2], t.to[3]};
        if (Transform* parent = tr->parent()) axis = parent->rotation().Inverse() * axis;
        t.to[1] = axis.x, t.to[2] = axis.y, t.to[3] = axis.z;
        // A start angle given by SetFrom stays; otherwise the turn begins at 0, relative to the
        // rotation just stored.
        if (!t.hasFrom) t.from[0] = 0;
    } else if (!t.hasFrom) {
        ReadStart(t);
    }
    // Comes last because the distance depends on the start values and path set above.
    ApplySpeed(t);
}

// The factor is not clamped, so back, elastic and spring curves can carry the value past either
// end.
inline float L(const Tween& t, int i, float f) { return t.from[i] + (t.to[i] - t.from[i]) * f; }
inline Vec3 L3(const Tween& t, float f) { return {L(t, 0, f), L(t, 1, f), L(t, 2, f)}; }

void CallUpdate(Tween& t, float arg) {
    Extra& e = *t.extra;
    // The callback runs from a local, so it may replace or cancel its own tween safely.
    std::function<void(float)> fn;
    fn.swap(e.onUpdate);
    fn(arg);
    // Puts the callback back unless it installed another one while it ran; the new one then stays.
    if (!e.onUpdate) e.onUpdate.swap(fn);
}

void CallUpdateVec3(Tween& t, Vec3 arg) {
    Extra& e = *t.extra;
    std::function<void(Vec3)> fn;
    fn.swap(e.onUpdateVec3);
    fn(arg);
    if (!e.onUpdateVec3) e.onUpdateVec3.swap(fn);
}

// Sets the value at time fraction u of the curve (u = 1 - leg fraction on a ping-pong's way back).
void Apply(Tween& t, float u) {
    // Without extra data there are no keys, and EvaluateEase reads Custom as linear.
    float f = t.ease == Ease::Custom && t.extra ? EvaluateCurve(t.extra->curve, u) : EvaluateEase(t.ease, u);
    switch (t.kind) {
        case Kind::Position: static_cast<Transform*>(t.target)->SetPosition(L3(t, f)); break;
        case Kind::LocalPosition: static_cast<Transform*>(t.target)->SetLocalPosition(L3(t, f)); break;
        case Kind::PositionAxis: {
            auto* tr = static_cast<Transform*>(t.target);
            // Reads the current position and changes one coordinate, so tweens on x and y can run
            // on the same object together.
            Vec3 p = tr->position();
            p[t.axis] = L(t, 0, f);
            tr->SetPosition(p);
            break;
        }
        case Kind::Anchored: static_cast<RectTransform*>(t.target)->SetAnchoredPosition3D(L3(t, f)); break;
        case Kind::AnchoredAxis: {
            auto* rt = static_cast<RectTransform*>(t.target);
            Vec3 p = rt->anchoredPosition3D();
            p[t.axis] = L(t, 0, f);
            rt->SetAnchoredPosition3D(p);
            break;
        }
        case Kind::Euler: static_cast<Transform*>(t.target)->SetLocalEulerAngles(L3(t, f)); break;
        case Kind::RotateAround: {
            Quat start{t.aux[0], t.aux[1], t.aux[2], t.aux[3]};
            // Turns from the stored start rotation rather than from the last frame's, so rounding
            // does not build up and angles beyond 360 make several turns.
            Quat turn = Quat::AngleAxis(L(t, 0, f), {t.to[1], t.to[2], t.to[3]});
            static_cast<Transform*>(t.target)->SetLocalRotation(turn * start);
            break;
        }
        case Kind::Scale: static_cast<Transform*>(t.target)->SetLocalScale(L3(t, f)); break;
        case Kind::Color:
            static_cast<ColorTarget*>(t.target)->SetColor({L(t, 0, f), L(t, 1, f), L(t, 2, f), L(t, 3, f)});
            break;
        case Kind::Alpha: {
            auto* ct = static_cast<ColorTarget*>(t.target);
            // Takes the colour as it is now and replaces alpha alone, leaving red, green and blue
            // to others, such as a colour tween.
            eng::Color c = ct->GetColor();
            c.a = L(t, 0, f);
            ct->SetColor(c);
            break;
        }
        case Kind::Size: static_cast<RectTransform*>(t.target)->SetSize({L(t, 0, f), L(t, 1, f)}); break;
        case Kind::Fill: static_cast<FillTarget*>(t.target)->SetFill(L(t, 0, f)); break;
        // Nothing to write to; the value goes out through onUpdate below.
        case Kind::Value: break;
        case Kind::Value3:
            if (t.extra && t.extra->onUpdateVec3) CallUpdateVec3(t, L3(t, f));
            break;
        case Kind::Path: static_cast<Transform*>(t.target)->SetPosition(PathPoint(t.extra->path, f)); break;
        case Kind::PathLocal:
            static_cast<Transform*>(t.target)->SetLocalPosition(PathPoint(t.extra->path, f));
            break;
    }
    // Kinds of one number pass the value itself, wider ones and paths the curve factor. The dead
    // test covers a Vec3 callback that has just cancelled the tween.
    if (t.extra && t.extra->onUpdate && !t.dead) CallUpdate(t, Width(t.kind) == 1 ? L(t, 0, f) : f);
}

void Finish(Tween& t) {
    // A ping-pong ends on its way back, at the start of the curve; the others end at t = 1, where
    // EvaluateEase gives the exact end factor.
    Apply(t, t.loop == LoopType::PingPong ? 0.0f : 1.0f);
    if (t.dead) return;  // its update callback cancelled it
    // Killed before the callback runs, so the handle already reads as inactive there and
    // cancelling it does nothing. `e` stays valid because dead tweens are not freed until the loop
    // in RunPhase is over.
    Kill(t);
    if (!t.extra) return;
    Extra& e = *t.extra;
    if (e.onComplete) {
        auto fn = std::move(e.onComplete);
        e.onComplete = nullptr;
        fn();
    }
    if (e.hasMessage) {
        // The receiver is looked up now, not when the message was set, and nothing is sent if it
        // no longer exists.
        if (GameObject* r = e.receiver.Get()) r->SendMessage(e.method, e.arg);
    }
}

void Advance(Tween& t, double dt) {
    // Must come before anything touches `target`, which points into the object. The tween ends
    // silently, without a last value or completion callback.
    if (t.alive && !*t.alive) {
        Kill(t);
        return;
    }
    // Holds the delay as well as the motion, since both are counted in `time`.
    if (t.paused) return;
    t.time += dt;
    if (!t.started) {
        // The tolerance absorbs rounding in the summed steps, which could otherwise put the start
        // off by a frame.
        if (t.time + kTimeEpsilon < t.delay) return;
        // Time beyond the delay counts towards the first leg: with a delay of 0.1 and steps of
        // 0.04, the third step starts the tween 0.02 seconds in.
        t.time = std::max(0.0, t.time - t.delay);
        Start(t);
    }
    // Read after Start, which may have worked out the duration from a speed.
    double dur = t.duration;
    if (t.time + kTimeEpsilon >= dur) {
        // Legs ended in this step; more than one when the step is longer than a leg.
        double legs = dur > 0 ? std::floor((t.time + kTimeEpsilon) / dur) : 1.0;
        // legsLeft is -1 for an endless tween, so that one passes by and keeps looping.
        if (t.legsLeft > 0 && legs >= t.legsLeft) {
            Finish(t);
            return;
        }
        // With legs of 0.5 seconds and a time of 1.2, two legs are over and 0.2 seconds carry into
        // the next.
        if (t.legsLeft > 0) t.legsLeft -= static_cast<int>(legs);
        // An endless tween of duration 0 uses up one leg per step and stays at the end of it.
        t.time = dur > 0 ? std::max(0.0, t.time - legs * dur) : 0.0;
        // Only an odd number of ended legs changes direction.
        if (t.loop == LoopType::PingPong && std::fmod(legs, 2.0) != 0.0) t.reverse = !t.reverse;
    }
    float u = dur > 0 ? static_cast<float>(t.time / dur) : 1.0f;
    // The way back runs the same curve in reverse, so an ease-out leg returns as an ease-in.
    Apply(t, t.reverse ? 1.0f - u : u);
}

}  // namespace

// ---- TweenHandle ----

bool TweenHandle::IsActive() const {
    // True during the delay and while paused. It turns false as soon as the driven object is gone,
    // even before Advance notices.
    Tween* t = Find(m_id);
    return t && t->Live();
}

bool TweenHandle::IsPaused() const {
    Tween* t = Find(m_id);
    return t && t->paused;
}

// Like the other setters it returns the handle for chaining and ignores a tween that has ended. On
// a running tween the new curve applies from the next step, so the value may jump.
TweenHandle TweenHandle::SetEase(Ease ease) const {
    if (Tween* t = Find(m_id)) {
        if (!IsValidEase(ease)) {
            LogError("Tween: unknown ease " + std::to_string(static_cast<int>(ease)) + "; the tween eases linearly");
            ease = Ease::Linear;
        }
        t->ease = ease;
    }
    return *this;
}

TweenHandle TweenHandle::SetEaseCode(int code) const {
    if (Tween* t = Find(m_id)) t->ease = EaseFromCode(code);
    return *this;
}

TweenHandle TweenHandle::SetEaseCurve(std::vector<EaseKey> keys) const {
    if (Tween* t = Find(m_id)) {
        // The stable sort keeps keys of equal time in the order given, which decides the two sides
        // of a step in EvaluateCurve.
        std::stable_sort(keys.begin(), keys.end(), [](const EaseKey& a, const EaseKey& b) { return a.time < b.time; });
        t->GetExtra().curve = std::move(keys);
        t->ease = Ease::Custom;
    }
    return *this;
}

TweenHandle TweenHandle::SetDuration(float seconds) const {
    if (Tween* t = Find(m_id)) {
        t->duration = ValidSeconds(seconds, "duration") ? seconds : 0.0f;
        // Clears the speed, or Start would replace this duration. Of SetDuration and SetSpeed, the
        // later call wins.
        t->speed = 0;
    }
    return *this;
}

TweenHandle TweenHandle::SetDelay(float seconds) const {
    // The delay is read only before the start, so a change after that has no effect.
    if (Tween* t = Find(m_id)) t->delay = ValidSeconds(seconds, "delay") ? seconds : 0.0f;
    return *this;
}

TweenHandle TweenHandle::SetLoop(LoopType type, int count) const {
    if (Tween* t = Find(m_id)) {
        if (type != LoopType::None && type != LoopType::Loop && type != LoopType::PingPong) {
            LogError("Tween: unknown loop type " + std::to_string(static_cast<int>(type)) + "; it plays once");
            type = LoopType::None;
        }
        // Counting starts from the current leg. For ping-pong the count means round trips, so 3
        // sets 6 legs; 0 or less repeats without end.
        t->loop = type;
        if (type == LoopType::None) t->legsLeft = 1;
        else if (count <= 0) t->legsLeft = -1;
        else t->legsLeft = type == LoopType::PingPong ? 2 * count : count;
        // A tween switched away from ping-pong on its way back would otherwise keep running
        // backwards.
        if (type != LoopType::PingPong) t->reverse = false;
    }
    return *this;
}

TweenHandle TweenHandle::SetSpeed(float unitsPerSecond) const {
    if (Tween* t = Find(m_id)) {
        if (!(std::isfinite(unitsPerSecond) && unitsPerSecond > 0.0f)) {
            LogError("Tween: the speed " + std::to_string(unitsPerSecond) + " is not above 0; the duration stays");
            return *this;
        }
        t->speed = unitsPerSecond;
        // Before the start the distance is not yet known, and Start does this instead.
        if (t->started) ApplySpeed(*t);
    }
    return *this;
}

TweenHandle TweenHandle::SetName(std::string name) const {
    if (Tween* t = Find(m_id)) t->GetExtra().name = std::move(name);
    return *this;
}

TweenHandle TweenHandle::SetOnUpdate(std::function<void(float)> onUpdate) const {
    if (Tween* t = Find(m_id)) t->GetExtra().onUpdate = std::move(onUpdate);
    return *this;
}

TweenHandle TweenHandle::SetOnComplete(std::function<void()> onComplete) const {
    // Separate from the message form below: a tween can have both, and Finish calls the function
    // first.
    if (Tween* t = Find(m_id)) t->GetExtra().onComplete = std::move(onComplete);
    return *this;
}

TweenHandle TweenHandle::SetOnComplete(GameObject* receiver, std::string method, Arg arg) const {
    if (Tween* t = Find(m_id)) {
        if (!receiver || method.empty()) {
            LogError("Tween: a completion message needs a receiver and a method name; none is sent");
            return *this;
        }
        Extra& e = t->GetExtra();
        e.hasMessage = true;
        e.receiver = Handle<GameObject>(receiver);
        e.method = std::move(method);
        e.arg = std::move(arg);
    }
    return *this;
}

namespace {
void SetFromValues(uint64_t id, const float* v, int n) {
    Tween* t = Find(id);
    if (!t) return;
    // The count must fit the kind: MoveX takes one number, so a Vec3 is refused and the start
    // value stays as it was.
    if (Width(t->kind) != n) {
        LogError("Tween: SetFrom with " + std::to_string(n) + " numbers on a tween of " +
                 std::to_string(Width(t->kind)) + "; ignored");
        return;
    }
    for (int i = 0; i < n; ++i) t->from[i] = v[i];
    // Keeps Start from reading the object's current value over the one given.
    t->hasFrom = true;
    // A new start changes the distance, so a running tween with a speed needs its duration worked
    // out again.
    if (t->started) ApplySpeed(*t);
}
}  // namespace

TweenHandle TweenHandle::SetFrom(float from) const {
    SetFromValues(m_id, &from, 1);
    return *this;
}
TweenHandle TweenHandle::SetFrom(Vec2 from) const {
    float v[2] = {from.x, from.y};
    SetFromValues(m_id, v, 2);
    return *this;
}
TweenHandle TweenHandle::SetFrom(Vec3 from) const {
    float v[3] = {from.x, from.y, from.z};
    SetFromValues(m_id, v, 3);
    return *this;
}
TweenHandle TweenHandle::SetFrom(eng::Color from) const {
    float v[4] = {from.r, from.g, from.b, from.a};
    SetFromValues(m_id, v, 4);
    return *this;
}

void TweenHandle::Pause() const {
    if (Tween* t = Find(m_id)) t->paused = true;
}
void TweenHandle::Resume() const {
    if (Tween* t = Find(m_id)) t->paused = false;
}
void TweenHandle::Cancel() const {
    // Leaves the object at its last value and runs no completion callback.
    if (Tween* t = Find(m_id)) Kill(*t);
}

// ---- Tweens ----

void Tweens::Install() {
    FrameLoop::SetHook(Phase::Tweens, [] { RunPhase(); });
}

void Tweens::RunPhase() {
    State& s = S();
    // A callback that ends up here again must not step the tweens a second time or move the list
    // under the outer loop.
    if (s.running) return;
    // `incoming` is in creation order, so the first tween made in this frame ends the scan.
    // Waiting a frame also gives the maker time to chain its settings.
    long long frame = Time::frameCount();
    // Tweens made before this frame join; those made during it wait for the next frame.
    size_t joining = 0;
    while (joining < s.incoming.size() && s.incoming[joining].createdFrame < frame) ++joining;
    if (joining > 0) {
        // Tweens cancelled while still waiting are dropped here and not copied over.
        for (size_t i = 0; i < joining; ++i)
            if (!s.incoming[i].dead) s.active.push_back(std::move(s.incoming[i]));
        s.incoming.erase(s.incoming.begin(), s.incoming.begin() + static_cast<std::ptrdiff_t>(joining));
    }
    double dt = Time::deltaTime();
    // Callbacks may make tweens (they go to `incoming`) or kill them (a flag), so `active` keeps
    // its size and place in memory for the whole loop.
    s.running = true;
    for (size_t i = 0, n = s.active.size(); i < n; ++i) {
        Tween& t = s.active[i];
        // Tested for each tween in turn, because a callback earlier in this loop may have killed a
        // later one.
        if (!t.dead) Advance(t, dt);
    }
    s.running = false;
    // Waits until no callback is running. erase_if keeps the order of the rest, so the lists stay
    // sorted for Find.
    if (s.needsCompaction) {
        s.needsCompaction = false;
        std::erase_if(s.active, [](const Tween& t) { return t.dead; });
        std::erase_if(s.incoming, [](const Tween& t) { return t.dead; });
    }
}

TweenHandle Tweens::Move(GameObject* go, Vec3 to, float time) {
    return MakeTransform(Kind::Position, go, to, time, "Move");
}
TweenHandle Tweens::MoveX(GameObject* go, float to, float time) {
    return MakeTransform(Kind::PositionAxis, go, {to, 0, 0}, time, "MoveX", 0);
}
TweenHandle Tweens::MoveY(GameObject* go, float to, float time) {
    return MakeTransform(Kind::PositionAxis, go, {to, 0, 0}, time, "MoveY", 1);
}
TweenHandle Tweens::MoveZ(GameObject* go, float to, float time) {
    return MakeTransform(Kind::PositionAxis, go, {to, 0, 0}, time, "MoveZ", 2);
}
TweenHandle Tweens::MoveLocal(GameObject* go, Vec3 to, float time) {
    return MakeTransform(Kind::LocalPosition, go, to, time, "MoveLocal");
}
TweenHandle Tweens::MoveAnchored(GameObject* go, Vec3 to, float time) {
    return MakeRect(Kind::Anchored, go, to, time, "MoveAnchored");
}
TweenHandle Tweens::MoveAnchoredX(GameObject* go, float to, float time) {
    return MakeRect(Kind::AnchoredAxis, go, {to, 0, 0}, time, "MoveAnchoredX", 0);
}
TweenHandle Tweens::MoveAnchoredY(GameObject* go, float to, float time) {
    return MakeRect(Kind::AnchoredAxis, go, {to, 0, 0}, time, "MoveAnchoredY", 1);
}
TweenHandle Tweens::MoveAnchoredZ(GameObject* go, float to, float time) {
    return MakeRect(Kind::AnchoredAxis, go, {to, 0, 0}, time, "MoveAnchoredZ", 2);
}

namespace {
TweenHandle MakePath(Kind kind, GameObject* go, std::vector<Vec3> points, float time, const char* what) {
    if (!CheckObject(go, what)) return {};
    if (points.empty()) {
        LogError(std::string("Tweens::") + what + ": a path needs at least one point; no tween is made");
        return {};
    }
    // A single bad coordinate would spread through the summed lengths and spoil the whole path, so
    // it is refused up front.
    for (const Vec3& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            LogError(std::string("Tweens::") + what + ": a path point is not a number; no tween is made");
            return {};
        }
    }
    // The object was checked above, so a tween is certain to be added and back() is this one. The
    // empty target goes unused, since a path reads its points.
    TweenHandle h = MakeTransform(kind, go, {}, time, what);
    S().incoming.back().GetExtra().path.given = std::move(points);
    return h;
}
}  // namespace

TweenHandle Tweens::MovePath(GameObject* go, std::vector<Vec3> points, float time) {
    return MakePath(Kind::Path, go, std::move(points), time, "MovePath");
}
TweenHandle Tweens::MovePathLocal(GameObject* go, std::vector<Vec3> points, float time) {
    return MakePath(Kind::PathLocal, go, std::move(points), time, "MovePathLocal");
}

TweenHandle Tweens::RotateEuler(GameObject* go, Vec3 toEuler, float time) {
    return MakeTransform(Kind::Euler, go, toEuler, time, "RotateEuler");
}

TweenHandle Tweens::RotateAround(GameObject* go, Vec3 axis, float degrees, float time) {
    if (!CheckObject(go, "RotateAround")) return {};
    Vec3 a = Normalize(axis);
    // Tested after normalizing, so an axis that yields no usable direction is caught as well as
    // one with bad components.
    if (a == Vec3{} || !std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z)) {
        LogError("Tweens::RotateAround: the axis has no direction; no tween is made");
        return {};
    }
    Transform* tr = &go->transform();
    // The angle comes first because it is the one number interpolated; 720 degrees makes two full
    // turns.
    float v[4] = {degrees, a.x, a.y, a.z};
    return Make(Kind::RotateAround, go, tr, tr->Cell(), v, time);
}

TweenHandle Tweens::Scale(GameObject* go, Vec3 to, float time) {
    return MakeTransform(Kind::Scale, go, to, time, "Scale");
}

// The number passed on picks the colour kind: 0 for a UI graphic, 1 for a sprite, 2 for a
// material.
TweenHandle Tweens::Color(GameObject* go, eng::Color to, float time) {
    return MakeColor(Kind::Color, go, 0, to, time, "Color");
}
TweenHandle Tweens::Alpha(GameObject* go, float to, float time) {
    // The alpha goes in the first place, where one-number kinds keep their value, not in the
    // fourth.
    return MakeColor(Kind::Alpha, go, 0, {to, 0, 0, 0}, time, "Alpha");
}
TweenHandle Tweens::SpriteColor(GameObject* go, eng::Color to, float time) {
    return MakeColor(Kind::Color, go, 1, to, time, "SpriteColor");
}
TweenHandle Tweens::SpriteAlpha(GameObject* go, float to, float time) {
    return MakeColor(Kind::Alpha, go, 1, {to, 0, 0, 0}, time, "SpriteAlpha");
}
TweenHandle Tweens::MaterialColor(GameObject* go, eng::Color to, float time) {
    return MakeColor(Kind::Color, go, 2, to, time, "MaterialColor");
}
TweenHandle Tweens::MaterialAlpha(GameObject* go, float to, float time) {
    return MakeColor(Kind::Alpha, go, 2, {to, 0, 0, 0}, time, "MaterialAlpha");
}

TweenHandle Tweens::Size(GameObject* go, Vec2 to, float time) {
    return MakeRect(Kind::Size, go, {to.x, to.y, 0}, time, "Size");
}

TweenHandle Tweens::Fill(GameObject* go, float to, float time) {
    if (!CheckObject(go, "Fill")) return {};
    FillTarget* target = nullptr;
    for (auto& c : go->components())
        if ((target = dynamic_cast<FillTarget*>(c.get()))) break;
    if (!target) {
        LogError("Tweens::Fill: " + go->name + " has no fill amount; no tween is made");
        return {};
    }
    float v[4] = {to, 0, 0, 0};
    // CellOf ties the tween to the component found, so it stops when that component goes even if
    // the object stays.
    return Make(Kind::Fill, go, target, CellOf(go, target), v, time);
}

TweenHandle Tweens::Value(GameObject* owner, float from, float to, float time, std::function<void(float)> onUpdate) {
    float v[4] = {to, 0, 0, 0};
    // With an owner, the tween ends when the owner is gone. Without one it runs until it completes
    // or is cancelled by handle, id, CancelAll or a reset.
    TweenHandle h = Make(Kind::Value, owner, nullptr, owner ? owner->Cell() : nullptr, v, time);
    Tween& t = S().incoming.back();
    t.from[0] = from;
    t.hasFrom = true;
    if (onUpdate) t.GetExtra().onUpdate = std::move(onUpdate);
    return h;
}

TweenHandle Tweens::Value(GameObject* owner, Vec3 from, Vec3 to, float time, std::function<void(Vec3)> onUpdate) {
    float v[4] = {to.x, to.y, to.z, 0};
    TweenHandle h = Make(Kind::Value3, owner, nullptr, owner ? owner->Cell() : nullptr, v, time);
    Tween& t = S().incoming.back();
    t.from[0] = from.x, t.from[1] = from.y, t.from[2] = from.z;
    t.hasFrom = true;
    // Kept apart from the float callback, which on this kind receives the curve factor instead of
    // the value.
    if (onUpdate) t.GetExtra().onUpdateVec3 = std::move(onUpdate);
    return h;
}

void Tweens::Cancel(GameObject* go) {
    // Value tweens made without an owner have a null owner, so a null here would otherwise match
    // all of them.
    if (!go) return;
    ForEach([go](Tween& t) {
        if (t.owner == go) Kill(t);
    });
}

void Tweens::Cancel(GameObject* go, std::string_view name) {
    if (!go) return;
    ForEach([go, name](Tween& t) {
        // A tween without a name counts as having an empty one, so an empty name cancels the
        // object's unnamed tweens.
        if (t.owner == go && (t.extra ? std::string_view(t.extra->name) : std::string_view()) == name) Kill(t);
    });
}

void Tweens::Cancel(uint64_t id) { TweenHandle(id).Cancel(); }

void Tweens::Pause(GameObject* go) {
    if (!go) return;
    ForEach([go](Tween& t) {
        // Touches the tweens that exist now; one made for the object later starts unpaused.
        if (t.owner == go) t.paused = true;
    });
}

void Tweens::Resume(GameObject* go) {
    if (!go) return;
    ForEach([go](Tween& t) {
        if (t.owner == go) t.paused = false;
    });
}

bool Tweens::IsTweening(GameObject* go) {
    bool any = false;
    // Counts waiting and paused tweens too, but not those whose driven component is gone.
    if (go) ForEach([&](Tween& t) { any = any || (t.owner == go && t.Live()); });
    return any;
}

bool Tweens::IsTweening(GameObject* go, std::string_view name) {
    bool any = false;
    if (go)
        ForEach([&](Tween& t) {
            any = any || (t.owner == go && t.Live() && (t.extra ? std::string_view(t.extra->name) : "") == name);
        });
    return any;
}

int Tweens::Count() {
    int n = 0;
    ForEach([&](Tween& t) { n += t.Live() ? 1 : 0; });
    return n;
}

// Sets flags only, so it can be called from a tween's callback; no completion callbacks run.
void Tweens::CancelAll() { ForEach([](Tween& t) { Kill(t); }); }

}  // namespace eng
