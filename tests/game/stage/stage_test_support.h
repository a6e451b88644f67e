#pragma once
// What the stage tests share: a fresh run set up like the program (runtime modules, the fixture
// content folder, a scripted pointer and keyboard, captured log lines and trace records), stand-ins
// for the instrument and piece controllers that are built elsewhere, and a stage built in code for
// any of the eight washrooms.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/event.h"
#include "engine/core/frame_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/render/camera.h"
#include "engine/time/clock.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "game/stage/game_manager.h"
#include "game/stage/hint_button_controller.h"
#include "game/stage/input_handler.h"
#include "game/stage/instrument_base_controller.h"

namespace stagetest {

constexpr float kStep = 1.0f / 60;
inline const std::string kFixtures = std::string(WR_SOURCE_DIR) + "/tests/fixtures/game/stage";

// The completion event of a controller class, by the class's name ("DirtCleanerController").
eng::StaticEvent<>& CompletionEvent(const std::string& controller);
// Every controller class that has a completion event, in the order of GameManager's table.
std::vector<std::string> ControllerClasses();

// A stand-in for an instrument or piece controller: it answers its instrument name and hint name
// like the real one and raises its class's completion event when the test completes it.
class StandIn : public eng::Component {
public:
    std::string answers;     // the instrument name it is called in by; "" for a piece
    std::string completion;  // the controller class whose DelegateObject it raises
    std::string hint;        // the hint name it answers; "" for none

    int calledIn = 0;
    bool completed = false;
    std::vector<std::string> hintsHeard;

    void OnEnable() override;
    void OnDisable() override;
    void InstrumentChangeEventReciever(std::string name);
    void OnHintClick(std::string HintType);
    // Raises the completion event once; a second call does nothing.
    void Complete();
};

// A draggable stand-in that keeps the contract of a piece controller: it follows the pointer, is put
// in place when it reaches `target` (k = 0.8) with a completion burst there, and returns to where it
// lay when released before. It writes the messages it hears into `heard`, and can clear the held
// element inside a message (`clearOn` "captured" or "dragged").
class StandInPiece : public game::InstrumentBaseController {
public:
    eng::Handle<eng::GameObject> target;
    std::string completion;
    std::string clearOn;
    std::vector<std::string> heard;

    void OnStart() override;
    void InstrumentIsCaptured() override;
    void InstrumentIsBeingDragged() override;
    void InstrumentIsLeft() override;
};

// Writes "<object> on" / "<object> off" into the test's log when its object's own active flag
// changes, with the state of the stage's cover at that moment.
class ViewWatcher : public eng::Component {
public:
    std::function<void(const std::string&)> note;
    bool lastSelf = false;
    // Starts watching from the object's present state.
    void Arm(std::function<void(const std::string&)> n);
    void OnEnable() override { Changed(); }
    void OnDisable() override { Changed(); }

private:
    void Changed();
};

// A stage scene built in code, with every view, piece and instrument of all washrooms: enough
// stand-ins of each kind for the script with the most of them.
struct Stage {
    game::GameManager* gm = nullptr;
    eng::Camera* camera = nullptr;
    eng::Canvas* canvas = nullptr;
    eng::Image* cover = nullptr;
    eng::Button* hintButton = nullptr;
    std::map<std::string, eng::GameObject*> objects;  // Scene1, Scene2, Scene3, PSObj, POPOS, Basket ...
    std::vector<StandIn*> standIns;

    // Stand-ins that raise this class's event.
    std::vector<StandIn*> Of(const std::string& controller) const;
    // The stand-in called in by this instrument name.
    StandIn* Instrument(const std::string& name) const;
};

class StageTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    static void Step(int frames = 1) { eng::FrameLoop::Steps(frames, kStep); }
    static void StepSeconds(double seconds) {
        const double until = eng::Time::time() + seconds;
        while (eng::Time::time() + eng::kTimeEpsilon < until) eng::FrameLoop::Step(kStep);
    }

    // The sound controller and scene changer that live for the run, as the first scene makes them.
    void MakeRunLongObjects();
    // Makes `name` the active scene, empty.
    static void EnterEmptyScene(const std::string& name);
    // Builds the stage in the active scene; `note` receives the watched objects' switches.
    Stage BuildStage(std::function<void(const std::string&)> note = {});

    std::vector<eng::Json> Records(const std::string& type) const;
    // Event records of one event ("GameManager.NewTool"), as their arguments.
    std::vector<std::string> EventArgs(const std::string& name) const;
    // Sources of the sound records with action "play".
    std::vector<std::string> SoundsPlayed() const;
    bool Logged(const std::string& part) const;

    eng::ScriptedInput input;
    std::vector<std::string> logged;  // warnings and errors
    std::vector<eng::Json> trace;

private:
    int m_traceSink = 0;
};

}  // namespace stagetest
