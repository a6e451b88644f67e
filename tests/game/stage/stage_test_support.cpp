#include "tests/game/stage/stage_test_support.h"

#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/raw_image.h"
#include "game/instruments/brick_controller.h"
#include "game/instruments/chain_controller.h"
#include "game/instruments/cloth_controller.h"
#include "game/instruments/comode_part_controller.h"
#include "game/instruments/dirt_cleaner_controller.h"
#include "game/instruments/insect_killer_controller.h"
#include "game/instruments/mirros_controller.h"
#include "game/instruments/paint_roller_controller.h"
#include "game/instruments/plaster_controller.h"
#include "game/instruments/stain_remover_controller.h"
#include "game/instruments/suction_controller.h"
#include "game/instruments/toilet_brush_cleaner.h"
#include "game/instruments/toilet_cleaner.h"
#include "game/instruments/tub_part_controller.h"
#include "game/instruments/wall_dirt_cleaner_controller.h"
#include "game/instruments/water_cleaner_controller.h"
#include "game/instruments/water_sprayer_controller.h"
#include "game/instruments/web_cleaner_controller.h"
#include "game/shell/scene_change_controller.h"
#include "game/shell/sound_controller.h"
#include "game/stage/floating_item_controller.h"
#include "game/stage/floating_waste_controller.h"
#include "game/stage/indication_references.h"
#include "game/stage/item_controller.h"
#include "game/stage/waste_controller.h"

namespace stagetest {

using eng::GameObject;
using eng::Vec2;
using eng::Vec3;

namespace {

// Written out here rather than taken from GameManager's table, so a class left out of that table
// still has its event here.
const std::vector<std::pair<std::string, eng::StaticEvent<>*>>& Events() {
    static const std::vector<std::pair<std::string, eng::StaticEvent<>*>> events = {
        {"ItemController", &game::ItemController::DelegateObject},
        {"WasteController", &game::WasteController::DelegateObject},
        {"FloatingItemController", &game::FloatingItemController::DelegateObject},
        {"FloatingWasteController", &game::FloatingWasteController::DelegateObject},
        {"ClothController", &game::ClothController::DelegateObject},
        {"WebCleanerController", &game::WebCleanerController::DelegateObject},
        {"DirtCleanerController", &game::DirtCleanerController::DelegateObject},
        {"WaterCleanerController", &game::WaterCleanerController::DelegateObject},
        {"WaterSprayerController", &game::WaterSprayerController::DelegateObject},
        {"StainRemoverController", &game::StainRemoverController::DelegateObject},
        {"WallDirtCleanerController", &game::WallDirtCleanerController::DelegateObject},
        {"InsectKillerController", &game::InsectKillerController::DelegateObject},
        {"ToiletCleaner", &game::ToiletCleaner::DelegateObject},
        {"ToiletBrushCleaner", &game::ToiletBrushCleaner::DelegateObject},
        {"ChainController", &game::ChainController::DelegateObject},
        {"PlasterController", &game::PlasterController::DelegateObject},
        {"PaintRollerController", &game::PaintRollerController::DelegateObject},
        {"BrickController", &game::BrickController::DelegateObject},
        {"MirrosController", &game::MirrosController::DelegateObject},
        {"TubPartController", &game::TubPartController::DelegateObject},
        {"ComodePartController", &game::ComodePartController::DelegateObject},
        {"SuctionController", &game::SuctionController::DelegateObject},
    };
    return events;
}

// Runs during static initialisation, before any test, so the types are known when a scene file
// names them. Only the fields and methods listed can be reached by name.
const bool registered = [] {
    eng::Registry::Declare<StandIn>("StandIn")
        .Field("answers", &StandIn::answers)
        .Field("completion", &StandIn::completion)
        .Field("hint", &StandIn::hint)
        .Method("InstrumentChangeEventReciever", &StandIn::InstrumentChangeEventReciever)
        .Method("OnHintClick", &StandIn::OnHintClick)
        .Method("Complete", &StandIn::Complete);
    eng::Registry::Declare<StandInPiece>("StandInPiece")
        .Base<game::InstrumentBaseController>()
        .Field("target", &StandInPiece::target)
        .Field("completion", &StandInPiece::completion)
        .Field("clearOn", &StandInPiece::clearOn);
    // Has no fields to declare, because a watcher is set up in code through Arm.
    eng::Registry::Declare<ViewWatcher>("ViewWatcher");
    return true;
}();

}  // namespace

eng::StaticEvent<>& CompletionEvent(const std::string& controller) {
    for (auto& [name, event] : Events())
        if (name == controller) return *event;
    // An unknown name fails the test but still has to return a reference. The static event below
    // outlives the call and is not among the events listed above, so raising it moves no script.
    ADD_FAILURE() << "no completion event for " << controller;
    static eng::StaticEvent<> none{"none"};
    return none;
}

std::vector<std::string> ControllerClasses() {
    std::vector<std::string> out;
    for (auto& [name, event] : Events()) out.push_back(name);
    return out;
}

// ---- stand-ins ----

void StandIn::OnEnable() {
    if (!answers.empty()) game::GameManager::NewTool.Add(this, &StandIn::InstrumentChangeEventReciever);
    if (!hint.empty()) game::GameManager::Hint.Add(this, &StandIn::OnHintClick);
}

void StandIn::OnDisable() {
    if (!answers.empty()) game::GameManager::NewTool.Remove(this, &StandIn::InstrumentChangeEventReciever);
    if (!hint.empty()) game::GameManager::Hint.Remove(this, &StandIn::OnHintClick);
}

void StandIn::InstrumentChangeEventReciever(std::string name) {
    // Each broadcast goes to all subscribers, so the name decides whether this one was meant.
    if (name == answers) ++calledIn;
}

void StandIn::OnHintClick(std::string HintType) {
    if (HintType == hint && !completed) hintsHeard.push_back(HintType);
}

void StandIn::Complete() {
    if (completed) return;
    completed = true;
    CompletionEvent(completion).Raise();
}

// Remembers the resting place that the piece returns to when it is let go too early.
void StandInPiece::OnStart() { DefaultPosition = transform().position(); }

void StandInPiece::InstrumentIsCaptured() {
    heard.push_back("captured");
    // clearOn makes the piece drop out of the player's hand during the named callback, so a test
    // can see what the input handler does when the selection vanishes there.
    if (clearOn == "captured") game::InputHandler::SelectedReference = nullptr;
}

void StandInPiece::InstrumentIsBeingDragged() {
    heard.push_back("dragged");
    // Leaves before the piece has moved, so with this setting a drag can never reach the target or
    // complete.
    if (clearOn == "dragged") {
        game::InputHandler::SelectedReference = nullptr;
        return;
    }
    FollowPointer();
    // Measured after the move, so it is this frame's position that decides and the completion
    // comes in the frame of arrival.
    if (!game::ReachesTarget(target.Get(), transform().position(), 0.8f)) return;
    PlayCompletionBurst(target.Get());
    // The selection is cleared and the button switched off before the event goes out, so whatever
    // listens finds a piece that is finished and can no longer be held.
    game::InputHandler::SelectedReference = nullptr;
    game::SetDraggable(&gameObject(), false);
    OperationDone = true;
    // Raised last, because the script may act on it at once. With no completion named the piece
    // finishes silently, where CompletionEvent would report a failure for the empty name.
    if (!completion.empty()) CompletionEvent(completion).Raise();
}

void StandInPiece::InstrumentIsLeft() {
    heard.push_back("left");
    // A finished piece stays where it ended; any other goes back to its start.
    if (!OperationDone) transform().SetPosition(DefaultPosition);
}

void ViewWatcher::Arm(std::function<void(const std::string&)> n) {
    note = std::move(n);
    // The present state becomes the baseline, so switches made before arming are never reported.
    lastSelf = gameObject().activeSelf();
}

void ViewWatcher::Changed() {
    const bool now = gameObject().activeSelf();
    // Compares the object's own switch, not whether it can be seen. When Scene3 goes off, the
    // mirrors in it keep their own switch on, so the log gets "Scene3 off" and no line for each
    // mirror.
    if (now == lastSelf) return;
    lastSelf = now;
    // Empty until the watcher is armed; a change before that is only remembered.
    if (note) note(gameObject().name + (now ? " on" : " off"));
}

// ---- the stage ----

std::vector<StandIn*> Stage::Of(const std::string& controller) const {
    // Selects by the class whose event they raise and keeps the order of creation, so completing
    // two of them takes the two made first.
    std::vector<StandIn*> out;
    for (StandIn* s : standIns)
        if (s->completion == controller) out.push_back(s);
    return out;
}

// Cloths are left out because several of them answer to "Basket" and none is the instrument.
// Asking for "Basket" therefore gives null, and callers have to treat that name apart.
StandIn* Stage::Instrument(const std::string& name) const {
    for (StandIn* s : standIns)
        if (s->answers == name && s->completion != "ClothController") return s;
    return nullptr;
}

namespace {

GameObject* Ui(const std::string& name, GameObject* parent, Vec2 at = {}, Vec2 size = {100, 100}) {
    GameObject* go = eng::World::Create(name, parent, true);
    go->rectTransform()->SetSizeDelta(size);
    go->rectTransform()->SetAnchoredPosition(at);
    return go;
}

}  // namespace

// Leaves the first scene empty and running. The hook and both sinks hold a pointer to this
// fixture, so TearDown has to take them out again.
void StageTest::SetUp() {
    eng::InstallRuntimeModules();
    eng::SetContentRoots({kFixtures});
    eng::FrameLoop::StartRun(1);
    eng::Input::SetScreenSize(1920, 1080);
    eng::FrameLoop::SetHook(eng::Phase::Input, [this] {
        // The test's pending pointer moves are handed over before the input frame begins, so a
        // press made between two steps is seen in the very next one.
        input.Poll();
        eng::Input::BeginFrame();
    });
    eng::SetLogSink([this](eng::LogLevel level, std::string_view text) {
        // Keeps warnings and errors only, which lets a test demand that the list is empty.
        if (level != eng::LogLevel::Info) logged.emplace_back(text);
    });
    m_traceSink = eng::Trace::AddSink([this](const eng::Json& record) { trace.push_back(record); });
}

void StageTest::TearDown() {
    // The run ends while the sinks are still in place, so what the objects say as they go still
    // has somewhere to be written.
    eng::FrameLoop::EndRun();
    eng::Trace::RemoveSink(m_traceSink);
    eng::SetLogSink({});
    eng::FrameLoop::SetHook(eng::Phase::Input, {});
    eng::SetContentRoots({});
}

// Has to be called before the stage scene is entered, and once more after each new run.
void StageTest::MakeRunLongObjects() {
    using SC = game::SoundController;
    // Pairs each name with the field it fills. The same name goes to the audio source's object,
    // and it is what a sound record gives as its source.
    const std::vector<std::pair<const char*, SC::Source SC::*>> sources = {
        {"ClickSound", &SC::ClickSound},       {"TaskDoneSound", &SC::TaskDoneSound},
        {"SmallTaskDoneSound", &SC::SmallTaskDoneSound}, {"HomeSound", &SC::HomeSound},
        {"Stage1Sound", &SC::Stage1Sound},     {"Stage2Sound", &SC::Stage2Sound},
        {"Stage3Sound", &SC::Stage3Sound},     {"Stage4Sound", &SC::Stage4Sound},
        {"Stage5Sound", &SC::Stage5Sound},     {"Stage6Sound", &SC::Stage6Sound},
        {"Stage7Sound", &SC::Stage7Sound},     {"Stage8Sound", &SC::Stage8Sound}};
    GameObject* soundObject = eng::World::Create("SoundController");
    auto* sound = soundObject->AddComponent<SC>();
    for (auto& [name, field] : sources) {
        auto* source = eng::World::Create(name, soundObject)->AddComponent<eng::AudioSource>();
        // Otherwise each source could start by itself, and the sounds played would no longer be
        // those the game asked for.
        source->playOnAwake = false;
        source->clip = eng::AudioClip::Make(0.5f, name);
        sound->*field = source;
    }
    // Set by hand before any frame runs, so the sounds can be reached from the first frame on.
    SC::instance = eng::Handle<SC>(sound);
    eng::SceneManager::KeepAcrossLoads(soundObject);

    // The loading screen as the first scene holds it; made the live one here, so its start does
    // not go on to the main menu.
    GameObject* loading = eng::World::Create("LoadingScreen", nullptr, true);
    loading->AddComponent<eng::Canvas>();
    auto* changer = loading->AddComponent<game::SceneChangeController>();
    GameObject* coverObject = Ui("Cover", loading, {}, {1920, 1080});
    auto* cover = coverObject->AddComponent<eng::RawImage>();
    cover->color = {1, 1, 1, 0};
    // The cover is as large as the screen, and as a target for the pointer it would catch the
    // presses meant for the stage beneath it.
    cover->raycastTarget = false;
    GameObject* panel = Ui("Panel", coverObject);
    panel->AddComponent<eng::Image>()->color = {1, 1, 1, 0};
    auto* bar = Ui("Bar", panel)->AddComponent<eng::Image>();
    bar->type = eng::ImageType::Filled;
    bar->fillAmount = 0;
    game::SceneChangeController::scenechanger = eng::Handle<game::SceneChangeController>(changer);
    eng::SceneManager::KeepAcrossLoads(loading);
}

// Replaces the scene at once instead of at the end of a frame, so objects created right after the
// call land in the new one. The name matters, because BuildStage takes the stage number from it.
void StageTest::EnterEmptyScene(const std::string& name) {
    eng::SceneManager::SetActiveSceneNow(std::make_unique<eng::Scene>(name));
}


// One layout serves all eight scripts: it holds every instrument and piece that some script needs,
// and the number only decides which view is showing. The GameManager's fields are filled in after
// it has been added, so no frame may run before this returns. The pointers in the result are good
// until the scene is replaced.
Stage StageTest::BuildStage(std::function<void(const std::string&)> note) {
    Stage st;
    const int n = game::GameManager::StageNumber(eng::SceneManager::activeSceneName());
    std::vector<ViewWatcher*> watchers;
    // Collects the watchers unarmed, since the views and pieces are still being switched while the
    // stage is put together.
    auto watch = [&](GameObject* go) {
        watchers.push_back(go->AddComponent<ViewWatcher>());
        return go;
    };
    auto standIn = [&](GameObject* parent, const std::string& name, const std::string& answers,
                       const std::string& completion, const std::string& hint) {
        // Made with its fields set before it is enabled, as a scene file does.
        GameObject* go = Ui(name, parent);
        go->SetActive(false);
        auto* s = go->AddComponent<StandIn>();
        s->answers = answers;
        s->completion = completion;
        s->hint = hint;
        go->SetActive(true);
        st.standIns.push_back(s);
        return go;
    };

    GameObject* camObject = eng::World::Create("Main Camera");
    camObject->tag = "MainCamera";
    camObject->transform().SetPosition({0, 0, -10});
    st.camera = camObject->AddComponent<eng::Camera>();

    GameObject* canvasObject = eng::World::Create("Canvas", nullptr, true);
    st.canvas = canvasObject->AddComponent<eng::Canvas>();
    st.canvas->renderMode = eng::RenderMode::ScreenSpaceCamera;
    st.canvas->renderCamera = st.camera;
    st.canvas->UpdateLayout();

    GameObject* gmObject = eng::World::Create("GameManager");
    st.gm = gmObject->AddComponent<game::GameManager>();
    eng::World::Create("InputHandler")->AddComponent<game::InputHandler>();

    // Washrooms 5 to 8 show their second view while the room is cleaned.
    GameObject* scene1 = watch(Ui("Scene1", canvasObject));
    GameObject* scene2 = watch(Ui("Scene2", canvasObject));
    GameObject* scene3 = watch(Ui("Scene3", canvasObject));
    scene1->SetActive(n < 5);
    scene2->SetActive(n >= 5);
    scene3->SetActive(false);

    GameObject* tools = Ui("Tools", canvasObject);
    // Each tool with the hint it listens for. The stain remover has none and so ignores the hint
    // button.
    const std::vector<std::pair<std::string, std::string>> chain = {
        {"WebCleaner", "CobWebs"}, {"DirtCleaner", "Dirt"}, {"WaterCleaner", "WaterCleaner"},
        {"WaterSprayer", "WaterSprayer"}, {"StainRemover", ""}, {"WallDirtCleaner", "WallDirt"}};
    // The name that is broadcast does not always lead to the class that completes: FlushOut is
    // finished by ChainController and Roller by PaintRollerController. A tool missing here makes
    // at() throw.
    const std::map<std::string, std::string> classOf = {
        {"WebCleaner", "WebCleanerController"}, {"DirtCleaner", "DirtCleanerController"},
        {"WaterCleaner", "WaterCleanerController"}, {"WaterSprayer", "WaterSprayerController"},
        {"StainRemover", "StainRemoverController"}, {"WallDirtCleaner", "WallDirtCleanerController"},
        {"SuctionPipe", "SuctionController"}, {"InsectKiller", "InsectKillerController"},
        {"ToiletCleaner", "ToiletCleaner"}, {"ToiletBrushCleaner", "ToiletBrushCleaner"},
        {"FlushOut", "ChainController"}, {"Plaster", "PlasterController"}, {"Roller", "PaintRollerController"}};
    for (auto& [name, hint] : chain) standIn(tools, name, name, classOf.at(name), hint);
    standIn(tools, "SuctionPipe", "SuctionPipe", "SuctionController", "");
    // Placed in the view where the script uses them, so a broadcast sent before that view is shown
    // goes unheard and is noticed.
    for (const char* name : {"InsectKiller", "ToiletCleaner", "ToiletBrushCleaner", "FlushOut"})
        standIn(scene2, name, name, classOf.at(name), "");
    for (const char* name : {"Plaster", "Roller"}) standIn(scene3, name, name, classOf.at(name), "");

    const std::string sorting = "ItemsAndTrashAndCloth";
    // There are as many of each as the most demanding script completes: script 3 needs three items
    // and eight pieces of trash, script 1 only two and four.
    for (int i = 0; i < 3; ++i) standIn(tools, "Item", "", "ItemController", sorting);
    for (int i = 0; i < 8; ++i) standIn(tools, "Trash", "", "WasteController", sorting);
    for (int i = 0; i < 3; ++i) standIn(tools, "FloatingItem", "", "FloatingItemController", "");
    for (int i = 0; i < 4; ++i) standIn(tools, "FloatingTrash", "", "FloatingWasteController", "");
    for (int i = 0; i < 4; ++i) {
        // All four cloths listen for the same broadcast, so each of them must count it.
        GameObject* cloth = standIn(tools, "Cloth", "Basket", "ClothController", sorting);
        // Cloths start half transparent and not clickable.
        cloth->AddComponent<eng::Image>()->color = {1, 1, 1, 0.5f};
        cloth->AddComponent<eng::Button>()->interactable = false;
        cloth->tag = std::string(game::kSelectableTag);
        st.gm->Cloths.emplace_back(cloth);
    }

    auto pieces = [&](GameObject* parent, const std::string& name, const std::string& completion, int count,
                      std::vector<eng::Handle<GameObject>>& into) {
        for (int i = 0; i < count; ++i) {
            GameObject* go = watch(standIn(parent, name, "", completion, ""));
            // Switched off before the watchers are armed, so this is not logged. Completing a
            // piece also requires it to be active, so a script has to switch its pieces on before
            // a test can finish them.
            go->SetActive(false);
            into.emplace_back(go);
        }
    };
    // These numbers come back in the expected logs: switching on eight bricks in a row reads
    // "Brick on x8".
    pieces(scene3, "Brick", "BrickController", 8, st.gm->Bricks);
    pieces(scene3, "Mirror", "MirrosController", 6, st.gm->Mirrors);
    pieces(scene2, "TubPart", "TubPartController", 3, st.gm->TubParts);
    pieces(scene3, "ComodePart", "ComodePartController", 3, st.gm->ComodeParts);

    GameObject* basket = watch(Ui("Basket", canvasObject));
    GameObject* psObj = watch(Ui("PSObj", canvasObject, {-300, -200}));
    // Has no watcher, so switching it leaves no line in the log.
    GameObject* popos = Ui("POPOS", canvasObject, {420, 260});
    // Both carry the same name, so switching them off one after the other is merged into "Leftover
    // off x2".
    for (int i = 0; i < 2; ++i) st.gm->ObjectsToSettOffAfterCompletion.emplace_back(watch(Ui("Leftover", canvasObject)));

    GameObject* hint = Ui("HintButton", canvasObject, {860, 440}, {120, 120});
    hint->AddComponent<eng::Image>();
    st.hintButton = hint->AddComponent<eng::Button>();
    // The click is wired by component and method name, so a press on the button takes the route
    // through the registry to the GameManager.
    st.hintButton->onClick.push_back({.target = gmObject, .component = "GameManager", .method = "OnHintClick"});
    hint->AddComponent<game::HintButtonController>()->GM = st.gm;

    GameObject* coverObject = Ui("Cover", canvasObject, {}, {0, 0});
    // With the anchors in opposite corners and a size of zero, the cover stretches over the whole
    // canvas whatever its size.
    coverObject->rectTransform()->SetAnchorMin({0, 0});
    coverObject->rectTransform()->SetAnchorMax({1, 1});
    st.cover = coverObject->AddComponent<eng::Image>();
    // Starts fully clear. The log reads this alpha to mark entries: 0 adds nothing, 1 or more adds
    // "@dark", and anything between adds "@fading".
    st.cover->color = {0, 0, 0, 0};
    st.cover->raycastTarget = false;

    st.gm->Scene1 = scene1;
    st.gm->Scene2 = scene2;
    st.gm->Scene3 = scene3;
    st.gm->PSObj = psObj;
    st.gm->Basket = basket;
    st.gm->POPOS = popos;
    st.gm->FadingImage = st.cover;

    st.objects = {{"Scene1", scene1}, {"Scene2", scene2}, {"Scene3", scene3}, {"PSObj", psObj},
                  {"POPOS", popos},   {"Basket", basket}, {"Tools", tools},   {"HintButton", hint}};
    // Comes last, so the note function hears only of switches made after the stage was built. The
    // views and pieces turned off above leave no trace in the log.
    for (ViewWatcher* w : watchers) w->Arm(note);
    return st;
}

std::vector<eng::Json> StageTest::Records(const std::string& type) const {
    // The matches are copied in the order they were recorded, so callers can rely on the sequence
    // and may keep them after the trace is cleared.
    std::vector<eng::Json> out;
    for (auto& r : trace)
        if (r.value("type", "") == type) out.push_back(r);
    return out;
}

std::vector<std::string> StageTest::EventArgs(const std::string& name) const {
    std::vector<std::string> out;
    // An event raised without an argument gives an empty string, so the list has one entry for
    // each time the event was raised.
    for (auto& r : Records("event"))
        if (r.value("name", "") == name) out.push_back(r.value("arg", ""));
    return out;
}

std::vector<std::string> StageTest::SoundsPlayed() const {
    std::vector<std::string> out;
    for (auto& r : Records("sound"))
        if (r.value("action", "") == "play") out.push_back(r.value("source", ""));
    return out;
}

bool StageTest::Logged(const std::string& part) const {
    for (auto& l : logged)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace stagetest
