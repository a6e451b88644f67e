#pragma once
// Tweens: properties of objects (positions, rotations, scales, UI rectangles, colours, fill
// amounts) and plain values that change over time along an easing curve.
//
//   Tweens::MoveAnchored(hint, {0, 120, 0}, 0.4f).SetEase(Ease::EaseOutBack).SetName("HintTween");
//   Tweens::Alpha(cover, 0, 0.3f).SetDelay(0.5f).SetOnComplete([] { ... });
//
// Defaults: a tween given no duration, delay or curve takes 1 s, starts without delay, eases with
// ease-out-expo and plays once.
//
// Timing: a tween made during frame F first advances in the Tweens phase of frame F + 1, by that
// frame's step, so a 1 s tween at a 1/60 s step reaches its end value in the Tweens phase of frame
// F + 60. A delay counts the same way: a 0.5 s delay ends in the phase of frame F + 30, the tween
// starts there (its start value is read then, unless SetFrom gave one) and any time left over in
// that frame already counts towards the tween. A zero duration jumps to the end value in the next
// Tweens phase. Paused tweens do not count time, neither their delay nor their duration.
//
// Loops: a cycle of LoopType::Loop goes from the start value to the end value, and the next cycle
// starts again at the start value. A cycle of LoopType::PingPong goes to the end value and back,
// each way taking the tween's duration and the way back following the curve backwards in time.
// SetLoop's count is the number of cycles played in all: count >= 1 plays that many and completes
// at the end of the last one (a ping-pong then ends on its start value); count <= 0 (the default
// -1) loops endlessly and never completes. The start value is read once, when the tween starts.
//
// Finishing: the final value is set exactly, the update callback runs, then the completion
// callback (or message). Cancelling never calls the completion.
//
// Targets: a tween whose target (the object's transform, or the colour or fill component it
// drives) has been destroyed is dropped silently. Tweens keep running while their object is
// inactive. Callbacks may start, change, pause and cancel tweens, their own included.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/tween/ease.h"

namespace eng {

enum class LoopType { None, Loop, PingPong };

// A started tween. The setters return the handle, so they chain; on a tween that has finished or
// been cancelled (or an empty handle) they do nothing.
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(uint64_t id) : m_id(id) {}

    uint64_t Id() const { return m_id; }
    // The tween exists: it has not finished and has not been cancelled.
    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }
    bool IsPaused() const;

    TweenHandle SetEase(Ease ease) const;
    // A curve by its content code (an unknown code logs an error and eases linearly).
    TweenHandle SetEaseCode(int code) const;
    // Eases along these keys (Ease::Custom). Keys are sorted by time.
    TweenHandle SetEaseCurve(std::vector<EaseKey> keys) const;
    // Replaces the duration given when the tween was made, and a speed set before.
    TweenHandle SetDuration(float seconds) const;
    TweenHandle SetDelay(float seconds) const;
    TweenHandle SetLoop(LoopType type, int count = -1) const;
    // Duration from the distance between the start and end values, in units per second (degrees
    // per second for rotations, the length along the curve for paths). It is worked out when the
    // tween starts, as the start value is known only then.
    TweenHandle SetSpeed(float unitsPerSecond) const;
    TweenHandle SetName(std::string name) const;
    // Called after each change with the current value for tweens of one number (MoveX/Y/Z,
    // MoveAnchoredX/Y/Z, Alpha, Fill, Value, RotateAround's angle turned so far) and with the eased
    // factor for the others.
    TweenHandle SetOnUpdate(std::function<void(float)> onUpdate) const;
    TweenHandle SetOnComplete(std::function<void()> onComplete) const;
    // Delivers the named method to the receiver's components like GameObject::SendMessage. Nothing
    // is delivered when the receiver has been destroyed by then.
    TweenHandle SetOnComplete(GameObject* receiver, std::string method, Arg arg = {}) const;
    // The start value, in place of the value the target has when the tween starts. Its width must
    // match the tween: one number, a Vec2 for sizes, a Vec3 for positions, angles and scales, a
    // Color for colours; otherwise an error is logged and the call has no effect.
    TweenHandle SetFrom(float from) const;
    TweenHandle SetFrom(Vec2 from) const;
    TweenHandle SetFrom(Vec3 from) const;
    TweenHandle SetFrom(eng::Color from) const;

    void Pause() const;
    void Resume() const;
    void Cancel() const;

    bool operator==(const TweenHandle&) const = default;

private:
    uint64_t m_id = 0;
};

// The tween manager of the run. Every function that makes a tween logs an error and returns an
// empty handle when the object is missing or lacks what the tween drives.
class Tweens {
public:
    // Puts the manager into the frame's Tweens phase.
    static void Install();
    // The Tweens phase: every running tween advances by the frame's step.
    static void RunPhase();

    // World position, and one world axis of it (other tweens may drive the other axes).
    static TweenHandle Move(GameObject* go, Vec3 to, float time = 1.0f);
    static TweenHandle MoveX(GameObject* go, float to, float time = 1.0f);
    static TweenHandle MoveY(GameObject* go, float to, float time = 1.0f);
    static TweenHandle MoveZ(GameObject* go, float to, float time = 1.0f);
    static TweenHandle MoveLocal(GameObject* go, Vec3 to, float time = 1.0f);
    // A RectTransform's anchored position (x, y and z), and one axis of it.
    static TweenHandle MoveAnchored(GameObject* go, Vec3 to, float time = 1.0f);
    static TweenHandle MoveAnchoredX(GameObject* go, float to, float time = 1.0f);
    static TweenHandle MoveAnchoredY(GameObject* go, float to, float time = 1.0f);
    static TweenHandle MoveAnchoredZ(GameObject* go, float to, float time = 1.0f);
    // A smooth path through every point (Catmull-Rom), starting at the first; with a single point,
    // from where the object is when the tween starts. Curves that overshoot stop at the path's ends.
    static TweenHandle MovePath(GameObject* go, std::vector<Vec3> points, float time = 1.0f);
    static TweenHandle MovePathLocal(GameObject* go, std::vector<Vec3> points, float time = 1.0f);

    // Local Euler angles, interpolated as a vector of three angles. Each start angle is moved by
    // whole turns to within 180 degrees of its target, so the object turns the short way (the
    // transform reports angles in 0..360, and -10 reads as 350); the end angles are exactly the
    // ones given. A start given with SetFrom is used as it is, which allows whole turns.
    static TweenHandle RotateEuler(GameObject* go, Vec3 toEuler, float time = 1.0f);
    // Adds a rotation of `degrees` about `axis`, a world direction as it is when the tween starts.
    static TweenHandle RotateAround(GameObject* go, Vec3 axis, float degrees, float time = 1.0f);
    // Local scale.
    static TweenHandle Scale(GameObject* go, Vec3 to, float time = 1.0f);

    // The colour of the object's first UI graphic (ColorTarget kind 0), of its first sprite (kind
    // 1) or of its first material (kind 2); the Alpha forms change only the alpha.
    static TweenHandle Color(GameObject* go, eng::Color to, float time = 1.0f);
    static TweenHandle Alpha(GameObject* go, float to, float time = 1.0f);
    static TweenHandle SpriteColor(GameObject* go, eng::Color to, float time = 1.0f);
    static TweenHandle SpriteAlpha(GameObject* go, float to, float time = 1.0f);
    static TweenHandle MaterialColor(GameObject* go, eng::Color to, float time = 1.0f);
    static TweenHandle MaterialAlpha(GameObject* go, float to, float time = 1.0f);
    // A RectTransform's size (RectTransform::SetSize).
    static TweenHandle Size(GameObject* go, Vec2 to, float time = 1.0f);
    // The fill amount of the object's first FillTarget.
    static TweenHandle Fill(GameObject* go, float to, float time = 1.0f);

    // Plain values handed to a function each frame. The owner (which may be null) is what the
    // object-level calls below find the tween by; the tween ends with it.
    static TweenHandle Value(GameObject* owner, float from, float to, float time, std::function<void(float)> onUpdate);
    static TweenHandle Value(GameObject* owner, Vec3 from, Vec3 to, float time, std::function<void(Vec3)> onUpdate);

    // The object's tweens, or only those of that name.
    static void Cancel(GameObject* go);
    static void Cancel(GameObject* go, std::string_view name);
    static void Cancel(uint64_t id);
    static void Pause(GameObject* go);
    static void Resume(GameObject* go);
    static bool IsTweening(GameObject* go);
    static bool IsTweening(GameObject* go, std::string_view name);
    // Running tweens (paused ones included).
    static int Count();
    // Cancels every tween.
    static void CancelAll();
};

}  // namespace eng
