/*
 * Drives SdlInput with hand-made SDL events and checks what comes out in the static Input and
 * Screen state. A test queues events with the fixture's helpers and calls Frame(), which polls
 * them into the input model and begins a frame, and then reads the result. SDL positions count
 * down from the top of the window while Input counts up from the bottom, so the expected y values
 * are flipped. The window is shared by the whole suite and Input is global, so each test has to
 * leave the window at 800 x 600 and starts from a reset Input.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>

#include "engine/app/sdl_input.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"

namespace eng {

// Readable failures; internal to this test program's file.
static void PrintTo(const Vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
static void PrintTo(const Vec3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }

namespace {

// An 800 x 600 window of SDL's offscreen driver; events are pushed into SDL's queue as a window
// system would deliver them, and each Frame() polls them and starts an input frame.
class SdlInputTest : public ::testing::Test {
protected:
    // SDL chooses its drivers when a subsystem is initialised, so the environment has to be set
    // before SDL_InitSubSystem.
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        s_window = SDL_CreateWindow("input", 0, 0, 800, 600, SDL_WINDOW_RESIZABLE);
        ASSERT_NE(s_window, nullptr) << SDL_GetError();
    }
    static void TearDownTestSuite() {
        SDL_DestroyWindow(s_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Pumping first brings pending events into SDL's queue, so that the flush also drops those
    // left by making the window or by an earlier test. Input is reset before SdlInput is built,
    // and the closing BeginFrame gives the test a frame with nothing pressed.
    void SetUp() override {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        Input::Reset();
        m_input = std::make_unique<SdlInput>(s_window);
        Input::BeginFrame();
    }
    void TearDown() override { Input::Reset(); }

    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // x and y are fractions of the window, 0 to 1 from the top left, as SDL reports touches. The
    // default device is an arbitrary id that differs from SDL_MOUSE_TOUCHID, so the finger counts
    // as a real one.
    void Finger(uint32_t type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 7) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.windowID = SDL_GetWindowID(s_window);
        Push(e);
    }
    // x and y are window points from the top left. A `which` of 0 stands for a real mouse;
    // SDL_TOUCH_MOUSEID marks a press that SDL made from a touch.
    void Button(uint32_t type, int x, int y, uint32_t which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
        e.button.x = x;
        e.button.y = y;
        e.button.windowID = SDL_GetWindowID(s_window);
        Push(e);
    }
    void KeyEvent(uint32_t type, SDL_Keycode key, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.repeat = repeat;
        e.key.windowID = SDL_GetWindowID(s_window);
        Push(e);
    }
    void Window(uint8_t event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = SDL_GetWindowID(s_window);
        Push(e);
    }
    // Poll comes before BeginFrame so that events pushed before this call are what Input reports
    // after it. Presses, releases and deltas last one such frame.
    void Frame() {
        m_input->Poll();
        Input::BeginFrame();
    }

    static inline SDL_Window* s_window = nullptr;
    std::unique_ptr<SdlInput> m_input;
};

TEST_F(SdlInputTest, FingerLandsOnTheDrawablePixelCountedFromTheLowerLeft) {
    EXPECT_EQ(Screen::width(), 800);
    EXPECT_EQ(Screen::height(), 600);
    // On 800 x 600 this is x = 0.25 * 800 = 200 and y = (1 - 0.75) * 600 = 150 from the bottom.
    Finger(SDL_FINGERDOWN, 99, 0.25f, 0.75f);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(200, 150));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_FALSE(Input::mouseCountsAsTouch()) << "a real touch switches the mouse's touch off";

    Finger(SDL_FINGERMOTION, 99, 0.5f, 0.5f);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(400, 300));
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(200, 150));
    Finger(SDL_FINGERUP, 99, 0.5f, 0.5f);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // An ended touch is reported for one frame and is gone in the next.
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(SdlInputTest, FingerIdsAreSmallAndStableForTheLifeOfEachTouch) {
    // This id does not fit in 32 bits, so it would not survive being cut down to an int; the
    // reported ids are the lowest free numbers instead.
    const SDL_FingerID big = 0x7fff'0000'1234'5678;
    Finger(SDL_FINGERDOWN, big, 0.1f, 0.1f);
    Finger(SDL_FINGERDOWN, 5, 0.2f, 0.2f);
    Finger(SDL_FINGERDOWN, 3, 0.3f, 0.3f);
    Frame();
    ASSERT_EQ(Input::touchCount(), 3);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(2).fingerId, 2);

    // The first finger lifts while the others move: their ids stay, and a new finger takes the
    // freed id.
    Finger(SDL_FINGERUP, big, 0.1f, 0.1f);
    Finger(SDL_FINGERMOTION, 3, 0.375f, 0.375f);
    // The first frame reports the lifted finger as ended and the second drops it, so id 0 is free
    // before the new finger lands.
    Frame();
    Frame();
    Finger(SDL_FINGERDOWN, 1000, 0.9f, 0.9f);
    Finger(SDL_FINGERMOTION, 5, 0.625f, 0.625f);
    Frame();
    ASSERT_EQ(Input::touchCount(), 3);
    // Touches are matched by id, so the test does not rely on their order. SDL finger 5 ends at
    // 0.625 * 800 = 500 and (1 - 0.625) * 600 = 225.
    for (const Touch& t : Input::touches()) {
        if (t.fingerId == 1) EXPECT_EQ(t.position, Vec2(500, 225)) << "SDL finger 5";
        else if (t.fingerId == 2) EXPECT_EQ(t.position, Vec2(300, 375)) << "SDL finger 3";
        else if (t.fingerId == 0) EXPECT_EQ(t.phase, TouchPhase::Began) << "SDL finger 1000";
        else ADD_FAILURE() << "unexpected finger id " << t.fingerId;
    }
    EXPECT_EQ(m_input->fingersDown(), 3);

    // Moves and lifts of a finger that never went down here are not reported.
    Finger(SDL_FINGERMOTION, 424242, 0.5f, 0.5f);
    Finger(SDL_FINGERUP, 424242, 0.5f, 0.5f);
    Frame();
    EXPECT_EQ(Input::touchCount(), 3);
}

TEST_F(SdlInputTest, EventsSdlMakesFromTheOtherDeviceAreNotCountedTwice) {
    // Touch-made mouse events: nothing is pressed.
    Button(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_TOUCH_MOUSEID);
    Frame();
    EXPECT_FALSE(Input::GetMouseButton(0));
    // Mouse-made touches: no touch, and the mouse still counts as the touch.
    Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_TRUE(Input::mouseCountsAsTouch());

    // The real mouse: one press, one touch (the mouse's own), at the flipped pixel.
    Button(SDL_MOUSEBUTTONDOWN, 100, 100);
    // This is the same spot as the click, 0.125 * 800 = 100 and 0.1666667 * 600 = 100 from the
    // top. If it were let through, the touch count below would be 2.
    Finger(SDL_FINGERDOWN, 1, 0.125f, 0.1666667f, SDL_MOUSE_TOUCHID);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vec3(100, 500, 0));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
}

TEST_F(SdlInputTest, EscapeAndTheAndroidBackKeyAreBothTheBackKey) {
    for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        KeyEvent(SDL_KEYDOWN, key);
        Frame();
        EXPECT_TRUE(Input::backKeyDown()) << SDL_GetKeyName(key);
        // The window system's key repeat makes no new press.
        KeyEvent(SDL_KEYDOWN, key, true);
        Frame();
        EXPECT_FALSE(Input::backKeyDown()) << SDL_GetKeyName(key);
        EXPECT_TRUE(Input::backKeyHeld()) << SDL_GetKeyName(key);
        // Releasing the key also leaves nothing held when the loop goes on to the other key. Both
        // report Key::Escape going up, although KeyOf maps SDLK_AC_BACK to Key::Back.
        KeyEvent(SDL_KEYUP, key);
        Frame();
        EXPECT_TRUE(Input::GetKeyUp(Key::Escape)) << SDL_GetKeyName(key);
    }
}

TEST_F(SdlInputTest, KeysMapToTheRuntimesKeysAndF11TogglesFullScreen) {
    const std::pair<SDL_Keycode, Key> cases[] = {
        {SDLK_a, Key::A},         {SDLK_z, Key::Z},           {SDLK_0, Key::Digit0},   {SDLK_9, Key::Digit9},
        {SDLK_F1, Key::F1},       {SDLK_F12, Key::F12},       {SDLK_SPACE, Key::Space}, {SDLK_KP_ENTER, Key::Return},
        {SDLK_LEFT, Key::Left},   {SDLK_RALT, Key::RightAlt}, {SDLK_AC_BACK, Key::Back},
    };
    for (auto& [sdl, key] : cases) EXPECT_EQ(SdlInput::KeyOf(sdl), key) << SDL_GetKeyName(sdl);
    // A key without a counterpart gives an empty optional, not some default key.
    EXPECT_EQ(SdlInput::KeyOf(SDLK_CAPSLOCK), std::nullopt);

    int toggles = 0;
    // The callback runs while Frame() polls. One press with its release must toggle once, so the
    // key going up does not count.
    m_input->SetFullscreenToggle([&] { ++toggles; });
    KeyEvent(SDL_KEYDOWN, SDLK_F11);
    KeyEvent(SDL_KEYUP, SDLK_F11);
    Frame();
    EXPECT_EQ(toggles, 1);
}

TEST_F(SdlInputTest, WindowPointsScaleToDrawablePixelsOnHighDensityScreens) {
    struct Case {
        Vec2 point;
        PixelSize window, drawable;
        Vec2 pixel;
    };
    // Each axis scales by drawable / window, as in 100 * 1280 / 640 = 200. With an empty window
    // the point comes back unchanged, as there is nothing to divide by. y is not flipped at this
    // stage.
    const Case cases[] = {
        {{100, 50}, {640, 360}, {1280, 720}, {200, 100}},  // twice as many pixels as points
        {{100, 50}, {800, 600}, {800, 600}, {100, 50}},
        {{640, 360}, {640, 360}, {960, 540}, {960, 540}},  // the far corner stays the far corner
        {{10, 10}, {0, 0}, {800, 600}, {10, 10}},          // a window being made has no size yet
    };
    for (auto& c : cases) EXPECT_EQ(SdlInput::ToDrawable(c.point, c.window, c.drawable), c.pixel);
}

TEST_F(SdlInputTest, MouseMotionAndWheelReachTheInputModel) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 300;
    e.motion.y = 100;
    e.motion.windowID = SDL_GetWindowID(s_window);
    Push(e);
    // SDL_Event is a union, so without clearing it the motion fields would be read as wheel
    // fields.
    e = {};
    e.type = SDL_MOUSEWHEEL;
    // Only the precise amount is filled in and the whole-step y stays 0, so the -1.5 below can
    // come only from preciseY with its sign turned.
    e.wheel.preciseY = 1.5f;
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    e.wheel.windowID = SDL_GetWindowID(s_window);
    Push(e);
    Frame();
    EXPECT_EQ(Input::mousePosition(), Vec3(300, 500, 0));
    EXPECT_EQ(Input::mouseScrollDelta(), Vec2(0, -1.5f)) << "a flipped wheel reports the way the user moved";
}

TEST_F(SdlInputTest, LosingFocusLetsGoOfEverythingHeld) {
    Button(SDL_MOUSEBUTTONDOWN, 10, 10);
    KeyEvent(SDL_KEYDOWN, SDLK_SPACE);
    Frame();
    ASSERT_TRUE(Input::GetMouseButton(0));
    // Losing focus must act as a release of the button and the key, since their real releases may
    // go to another window.
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::GetKeyUp(Key::Space));
    // The releases that come after focus returns were already reported.
    Button(SDL_MOUSEBUTTONUP, 10, 10);
    KeyEvent(SDL_KEYUP, SDLK_SPACE);
    Frame();
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetKeyUp(Key::Space));

    Finger(SDL_FINGERDOWN, 8, 0.5f, 0.5f);
    Frame();
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    // The touch is canceled, not ended, so that game code can tell an interrupted touch from a
    // lifted finger.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(m_input->fingersDown(), 0);
}

TEST_F(SdlInputTest, QuitAndWindowCloseEndTheRunAndAResizeSetsTheScreenSize) {
    EXPECT_FALSE(m_input->quitRequested());
    Window(SDL_WINDOWEVENT_CLOSE);
    Frame();
    EXPECT_TRUE(m_input->quitRequested());

    // The fixture's input has already been asked to quit, so a fresh one is needed to show that
    // SDL_QUIT does it too. Handle takes the event directly, without the queue.
    SdlInput other(s_window);
    SDL_Event e{};
    e.type = SDL_QUIT;
    other.Handle(e);
    EXPECT_TRUE(other.quitRequested());

    SDL_SetWindowSize(s_window, 1024, 576);
    Window(SDL_WINDOWEVENT_SIZE_CHANGED);
    Frame();
    EXPECT_EQ(Screen::width(), 1024);
    EXPECT_EQ(Screen::height(), 576);
    // Touches must follow the new size: 0.5 * 1024 = 512 and (1 - 0.25) * 576 = 432.
    Finger(SDL_FINGERDOWN, 1, 0.5f, 0.25f);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(512, 432));
    // Other tests in the suite use this window and compute their positions from 800 x 600.
    SDL_SetWindowSize(s_window, 800, 600);
}

}  // namespace
}  // namespace eng
