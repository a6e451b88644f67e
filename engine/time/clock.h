#pragma once
// The frame clock. All game time comes from here: the time of the current frame, the step from the
// previous frame and the frame number. Headless runs step by a fixed amount.
namespace eng {

class Time {
public:
    static float deltaTime() { return s_delta; }
    static double time() { return s_time; }
    static long long frameCount() { return s_frame; }
    // Advances to the next frame. Time is kept as frame count times a fixed step when the step is
    // fixed, so waits of whole multiples of the step land on exact frames.
    static void BeginFrame(float delta);
    static void Reset();

private:
    static inline float s_delta = 0;
    static inline double s_time = 0;
    static inline long long s_frame = 0;
    static inline double s_fixedTime = 0;
};

// Tolerance when comparing game times, so 30 steps of 1/60 count as 0.5 s.
constexpr double kTimeEpsilon = 1e-5;

}  // namespace eng
