#pragma once
// Components: the behaviour attached to objects. Lifecycle, in the order a component sees it:
//   OnCreate   once, the first time its object is active in the hierarchy of a running scene
//              (at once for objects that are active when they are created)
//   OnEnable   each time it becomes enabled and active
//   OnStart    once, before its first OnUpdate, in the frame's start phase
//   OnUpdate, OnLateUpdate   every frame while enabled and active
//   OnDisable  each time it stops being enabled and active; its routines stop then
//   OnDestroy  once, when it is destroyed
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/time/routine.h"

namespace eng {

class AudioClip;
class GameObject;
class Transform;
struct TypeInfo;

class Component : public Object {
public:
    Component() = default;
    Component(const Component& o) : Object(o), m_enabled(o.m_enabled) {}
    ~Component() override;

    GameObject& gameObject() const { return *m_gameObject; }
    Transform& transform() const;
    bool enabled() const { return m_enabled; }
    void SetEnabled(bool e);
    bool isActiveAndEnabled() const;
    // Whether the component will be active and enabled once its scene runs: it is enabled and its
    // object and every parent are active by their own flags (for a scene that is still loading).
    bool enabledInBuiltScene() const;
    // The registered type of this component (its name, fields and callable methods).
    const TypeInfo* Type() const;
    const std::string& TypeName() const;

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // The content pictures this component loads by name when it starts, beyond those its scene's
    // file names (such as pictures whose names it makes up at run time). A scene's load asks every
    // component once its objects are built and their references resolved, and has these decoded
    // and uploaded behind its cover, so the first frame of the scene shows them without a hitch.
    virtual void PicturesLoadedAtStart(std::vector<std::string>& paths) const { (void)paths; }
    // Characters this component shows in its scene's first frames in texts the scene does not show
    // as it loads (copies of an inactive template that it makes at start, texts it fills in), with
    // the font and the size of those texts. A scene's load rasterizes their glyphs behind its
    // cover together with those of the texts it shows.
    struct TextShownAtStart {
        std::string characters;
        std::string font;
        int fontSize = 0;
    };
    virtual void TextsShownAtStart(std::vector<TextShownAtStart>& texts) const { (void)texts; }
    // The sound clips this component plays in its scene's first frames (when it is enabled or
    // starts). A scene's load has the sound output decode them behind its cover, so the first frame
    // does not.
    virtual void SoundsPlayedAtStart(std::vector<std::shared_ptr<AudioClip>>& clips) const { (void)clips; }
    // The sound clips this component may play later while a scene runs, on a tap or a step of play.
    // A scene's load asks the components of the new scene and those kept across loads, and has
    // these decoded behind its cover too, so a tap's sound starts in the tap's frame without a
    // hitch. Clips that neither hook names are let go at the change (once silent); one that plays
    // anyway is decoded when it first plays.
    virtual void SoundsPlayedInPlay(std::vector<std::shared_ptr<AudioClip>>& clips) const { (void)clips; }

    // Routines: the first step runs at once; the routine belongs to this component, ends with it
    // and stops when the component is disabled or its object deactivated.
    RoutineHandle StartRoutine(Routine routine);
    // Starts a routine method registered by name (an error line when there is none).
    RoutineHandle StartRoutine(std::string_view method);
    void StopRoutine(const RoutineHandle& h);
    void StopAllRoutines();

    // Calls by name after a delay (and repeating); they belong to this component and end with it.
    void CallLater(std::string_view method, float delay);
    void CallRepeating(std::string_view method, float delay, float interval);
    void CallLater(std::function<void()> fn, float delay);
    void CancelCall(std::string_view method);
    void CancelAllCalls();
    bool IsCallPending(std::string_view method) const;

    // Runtime bookkeeping (used by GameObject and the frame loop).
    struct State {
        bool created = false;
        bool enabledCalled = false;  // OnEnable ran and OnDisable has not
        bool started = false;
        bool destroyed = false;
        int liveIndex = -1;  // slot in the world's list of live components
    };
    State& LifecycleState() { return m_state; }
    void AttachTo(GameObject* go) { m_gameObject = go; }

private:
    GameObject* m_gameObject = nullptr;
    bool m_enabled = true;
    State m_state;
};

}  // namespace eng
