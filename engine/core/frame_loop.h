#pragma once
// The frame loop. One frame runs these phases, in this order:
//
//   Input          poll the input back end, then this frame's pointer, touch and key state
//   UI             UI pointer handling: selection on press, clicks on release
//   Start          OnStart of components that became enabled since the last start phase
//   Update         OnUpdate
//   Routines       routines waiting a frame, seconds, frames or a condition
//   DelayedCalls   calls by name whose time has come
//   Tweens         every running tween advances
//   LateUpdate     OnLateUpdate
//   Physics        overlap notifications and pointer events on 3D colliders
//   Draw           the frame is drawn (nothing in logic-only runs)
//   EndOfFrame     routines waiting for the end of the frame, then screen captures
//   Destroy        deferred destruction
//   SceneSwitch    background loads advance; a finished load replaces the active scene
//
// Phases that belong to modules above the core (input, UI, tweens, physics, drawing, captures)
// are hooks the app installs.
#include <cstdint>
#include <functional>
#include <string>

namespace eng {

enum class Phase { Input, UI, Start, Update, Routines, DelayedCalls, Tweens, LateUpdate, Physics, Draw, EndOfFrame,
                   Captures, Destroy, SceneSwitch, Count };

class FrameLoop {
public:
    // Replaces the hook of a module phase (an empty function removes it).
    static void SetHook(Phase phase, std::function<void()> hook);
    // Starts a fresh run: every run-long state back to its default, no scenes, no routines, clock at 0.
    static void StartRun(uint64_t seed = 1);
    // Runs one frame with this frame time.
    static void Step(float dt);
    static void Steps(int frames, float dt) {
        for (int i = 0; i < frames; ++i) Step(dt);
    }
    // Ends the run: unloads every scene.
    static void EndRun();
    // The phase running now (Count between frames).
    static Phase CurrentPhase();
};

}  // namespace eng
