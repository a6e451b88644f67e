/*
 * Runs a washroom's clean-up stage from its opening to the load of its decoration scene. The scene
 * name gives the stage number, which selects the event subscriptions, the music and one of eight
 * script routines. The instruments and pieces raise static events; the handlers only record them
 * in flags and totals, and the running script polls these once a frame to decide when to go on. A
 * script can wait only for events its stage subscribes to, so the table in Subscriptions and the
 * scripts have to be changed together.
 */
#include "game/stage/game_manager.h"

#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/time/clock.h"
#include "engine/ui/button.h"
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
#include "game/stage/instrument_base_controller.h"
#include "game/stage/floating_waste_controller.h"
#include "game/stage/hint_pulse.h"
#include "game/stage/item_controller.h"
#include "game/stage/waste_controller.h"

namespace game {

using eng::EndOfFrame;
using eng::GameObject;
using eng::Handle;
using eng::Routine;
using eng::Seconds;

namespace {

// Each string is a set of stage digits that OnEnable searches for its own digit. For example,
// stage 3 is not in kWithCloths, so its cloth, tub and comode handlers are not attached.
constexpr std::string_view kEveryStage = "12345678";
constexpr std::string_view kFromStage2 = "2345678";
constexpr std::string_view kWithCloths = "245678";
constexpr std::string_view kFlooded = "45678";
constexpr std::string_view kWithMirrors = "1678";

// Takes the cue as a pointer to a method and drops it when no sound controller is live, so a stage
// also runs without sound.
void PlayCue(void (SoundController::*cue)()) {
    if (SoundController* sound = SoundController::instance->Get()) (sound->*cue)();
}

void PlayTaskCue() { PlayCue(&SoundController::PlayTaskDoneSound); }

// An empty handle is skipped, so the scripts can switch views and lists that the content leaves
// partly unset.
void Switch(const Handle<GameObject>& object, bool on) {
    if (GameObject* go = object.Get()) go->SetActive(on);
}

void SwitchAll(const std::vector<Handle<GameObject>>& objects, bool on) {
    for (const auto& o : objects) Switch(o, on);
}

}  // namespace

// Built once, on the first call, and never changed afterwards. OnEnable keeps pointers to its
// entries until OnDisable, so the table must not be rebuilt or grown while the game runs.
const std::vector<GameManager::Subscription>& GameManager::Subscriptions() {
    static const std::vector<Subscription> table = {
        {"ItemController", &ItemController::DelegateObject, &GameManager::OnItemRepositioned, kEveryStage},
        {"WasteController", &WasteController::DelegateObject, &GameManager::OnWasteRemoved, kEveryStage},
        {"WebCleanerController", &WebCleanerController::DelegateObject, &GameManager::OnCobWebRemovedCompletely, kEveryStage},
        {"DirtCleanerController", &DirtCleanerController::DelegateObject, &GameManager::OnDirtRemovedCompletely, kEveryStage},
        {"WaterCleanerController", &WaterCleanerController::DelegateObject, &GameManager::OnWaterRemovedCompletely, kEveryStage},
        {"WallDirtCleanerController", &WallDirtCleanerController::DelegateObject, &GameManager::OnWallDirtRemovedCompletely, kEveryStage},
        {"WaterSprayerController", &WaterSprayerController::DelegateObject, &GameManager::OnSprayBubbleAppearedCompletely, kFromStage2},
        {"StainRemoverController", &StainRemoverController::DelegateObject, &GameManager::OnStainsRemovedCompletely, kFromStage2},
        {"InsectKillerController", &InsectKillerController::DelegateObject, &GameManager::OnInsectKilledCompletely, kFromStage2},
        {"ToiletCleaner", &ToiletCleaner::DelegateObject, &GameManager::OnToiletCleanerAppliedCompletely, kFromStage2},
        {"ToiletBrushCleaner", &ToiletBrushCleaner::DelegateObject, &GameManager::OnToiletBrushCleanerAppliedCompletely, kFromStage2},
        {"ChainController", &ChainController::DelegateObject, &GameManager::OnFlushedOutCompletely, kFromStage2},
        {"PlasterController", &PlasterController::DelegateObject, &GameManager::OnPlasterCompletely, kFromStage2},
        {"BrickController", &BrickController::DelegateObject, &GameManager::OnBrickApplied, kFromStage2},
        {"PaintRollerController", &PaintRollerController::DelegateObject, &GameManager::OnRollerAppliedCompletely, kFromStage2},
        {"ClothController", &ClothController::DelegateObject, &GameManager::OnClothRemoved, kWithCloths},
        {"TubPartController", &TubPartController::DelegateObject, &GameManager::OnTubPartsApplied, kWithCloths},
        {"ComodePartController", &ComodePartController::DelegateObject, &GameManager::OnComodePartsApplied, kWithCloths},
        {"FloatingWasteController", &FloatingWasteController::DelegateObject, &GameManager::OnFloatingWasteRemoved, kFlooded},
        {"FloatingItemController", &FloatingItemController::DelegateObject, &GameManager::OnFloatingItemRepositioned, kFlooded},
        {"SuctionController", &SuctionController::DelegateObject, &GameManager::OnSucktionAppliedCompletely, kFlooded},
        {"MirrosController", &MirrosController::DelegateObject, &GameManager::OnMirrorApplied, kWithMirrors},
    };
    return table;
}

int GameManager::StageNumber(std::string_view sceneName) {
    constexpr std::string_view head = "Washroom", tail = "CleanUp";
    // The exact length is checked first, which makes the digit's index valid and rules out
    // two-digit numbers. "Washroom3CleanUp" has 8 + 1 + 7 = 16 characters and gives 3;
    // "Washroom12CleanUp" has 17 and gives 0.
    if (sceneName.size() != head.size() + 1 + tail.size()) return 0;
    if (!sceneName.starts_with(head) || !sceneName.ends_with(tail)) return 0;
    const char digit = sceneName[head.size()];
    // Zero stands for "not a clean-up stage", and the callers treat it so; "Washroom9CleanUp"
    // gives 0 as well.
    return digit >= '1' && digit <= '8' ? digit - '0' : 0;
}

// The set is remembered rather than worked out again from the scene name at disable: when a scene
// is replaced, the new scene is already the active one while the old one's objects are disabled,
// and handlers left behind on the static events would call a destroyed GameManager.
void GameManager::OnEnable() {
    const int n = StageNumber(eng::SceneManager::activeSceneName());
    // A list that is not empty means the handlers are already attached; adding them again would
    // count each event twice.
    if (n == 0 || !m_subscribed.list.empty()) return;
    for (const Subscription& s : Subscriptions()) {
        // Turns the number into its digit, 4 into '4', and skips the entries whose set lacks it.
        if (s.stages.find(static_cast<char>('0' + n)) == std::string_view::npos) continue;
        s.event->Add(this, s.handler);
        m_subscribed.list.push_back(&s);
    }
}

void GameManager::OnDisable() {
    for (const Subscription* s : m_subscribed.list) s->event->Remove(this, s->handler);
    // Emptied so that the next OnEnable subscribes again instead of taking the handlers for
    // attached.
    m_subscribed.list.clear();
}

void GameManager::OnStart() {
    const int n = StageNumber(eng::SceneManager::activeSceneName());
    // Must come before the tables below are indexed with n - 1. In a scene that is not a clean-up
    // stage neither music nor script starts.
    if (n == 0) return;
    if ((n == 7 || n == 8) && PSObj && POPOS) PSObj->transform().SetPosition(POPOS->transform().position());
    static void (SoundController::*const stageCues[8])() = {
        &SoundController::OnStage1Sound, &SoundController::OnStage2Sound, &SoundController::OnStage3Sound,
        &SoundController::OnStage4Sound, &SoundController::OnStage5Sound, &SoundController::OnStage6Sound,
        &SoundController::OnStage7Sound, &SoundController::OnStage8Sound};
    // The entry order of both tables is the stage order: stage 1 uses index 0, stage 8 index 7.
    PlayCue(stageCues[n - 1]);
    Routine (GameManager::*const scripts[8])() = {&GameManager::Script1, &GameManager::Script2, &GameManager::Script3,
                                                  &GameManager::Script4, &GameManager::Script5, &GameManager::Script6,
                                                  &GameManager::Script7, &GameManager::Script8};
    // Started as a routine of this component, which is what lets OnMainMenu end it with
    // StopAllRoutines.
    StartRoutine((this->*scripts[n - 1])());
}

void GameManager::SoundsPlayedAtStart(std::vector<std::shared_ptr<eng::AudioClip>>& clips) const {
    // The scene is still loading, so its number comes from its own name, not the active scene's.
    const eng::Scene* scene = gameObject().scene();
    SoundController* sound = SoundController::Live();
    // No test of the number is needed: for another scene StageNumber gives 0, StageSound(0) gives
    // nullptr, and NameClip then adds nothing.
    if (scene && sound) SoundController::NameClip(sound->StageSound(StageNumber(scene->name)), clips);
}

void GameManager::PicturesLoadedAtStart(std::vector<std::string>& paths) const { paths.push_back(kHintGlowPicture); }

void GameManager::OnUpdate() {
    if (eng::Input::GetKey(eng::Key::Escape)) OnMainMenu();
}

void GameManager::OnHintClick() {
    PlayCue(&SoundController::PlayClickSound);
    // Sends whatever name the script set last, so a script has to update CurrentlyActiveToolName
    // when its step changes.
    Hint.Raise(CurrentlyActiveToolName);
}

void GameManager::OnMainMenu() {
    // The scene changer refuses a direct load while a change is still running. The click then waits
    // for the load that goes ahead, so Escape held during the stage's own entrance does not restart
    // the click in every frame.
    if (!SceneChangeController::LoadDirectly(kWashroomSelectionScene)) return;
    // Reached only when the load was accepted, so a refused request makes no sound.
    PlayCue(&SoundController::PlayClickSound);
    // The script ends here: should it reach its Finish before the switch at the end of this frame,
    // the scene changer would load the decoration scene over the washroom selection.
    StopAllRoutines();
}

void GameManager::SettingOffObjects(const std::vector<Handle<GameObject>>& arr) { SwitchAll(arr, false); }

// OpeningWaitWithCloths calls this by name after a delay, so it has to stay registered under the
// same string.
void GameManager::DisableBasket() { Switch(Basket, false); }

// The scripts compare these totals with ==, so each piece must raise its event exactly once, and
// the expected number must match the pieces in the scene.
void GameManager::OnItemRepositioned() { ++TotalItemsRepositioned; }
void GameManager::OnFloatingItemRepositioned() { ++TotalFloatingItemsRepositioned; }
void GameManager::OnWasteRemoved() { ++TotalWasteRemoved; }
void GameManager::OnFloatingWasteRemoved() { ++TotalFloatingWasteRemoved; }
void GameManager::OnClothRemoved() { ++TotalClothRemoved; }
// Nothing here clears the flags. WaitUntil tests its condition before it first waits, so a task
// finished ahead of its step lets that step pass at once.
void GameManager::OnCobWebRemovedCompletely() { IsCobWebRemoved = true; PlayTaskCue(); }
void GameManager::OnDirtRemovedCompletely() { IsDirtRemoved = true; PlayTaskCue(); }
void GameManager::OnWaterRemovedCompletely() { IsWaterRemoved = true; PlayTaskCue(); }
void GameManager::OnSprayBubbleAppearedCompletely() { IsBubbleAppeared = true; PlayTaskCue(); }
void GameManager::OnStainsRemovedCompletely() { IsStainRemoved = true; PlayTaskCue(); }
void GameManager::OnWallDirtRemovedCompletely() { IsWallDirtRemoved = true; PlayTaskCue(); }
void GameManager::OnInsectKilledCompletely() { IsInsectKillerSprayed = true; PlayTaskCue(); }
void GameManager::OnToiletCleanerAppliedCompletely() { IsToiletCleanerApplied = true; PlayTaskCue(); }
void GameManager::OnToiletBrushCleanerAppliedCompletely() { IsToiletBrushCleanerApplied = true; PlayTaskCue(); }
void GameManager::OnFlushedOutCompletely() { IsFlushedOut = true; PlayTaskCue(); }
void GameManager::OnBrickApplied() { ++TotalBricksApplied; }
void GameManager::OnPlasterCompletely() { IsPlasterApplied = true; PlayTaskCue(); }
void GameManager::OnRollerAppliedCompletely() { IsRollerApplied = true; PlayTaskCue(); }
void GameManager::OnMirrorApplied() { ++TotalMirrorApplied; PlayTaskCue(); }
void GameManager::OnTubPartsApplied() { ++TotalTubPartsApplied; PlayTaskCue(); }
void GameManager::OnComodePartsApplied() { ++TotalComodePartsApplied; PlayTaskCue(); }
void GameManager::OnSucktionAppliedCompletely() { IsSucktionApplied = true; PlayTaskCue(); }

// ---- building blocks ----

Routine GameManager::WaitUntil(std::function<bool()> condition) {
    while (!condition()) co_await EndOfFrame();
}

// WaitUntil with one addition: once four cloths are in while other pieces are still missing, the
// basket is sent away 2 seconds later.
Routine GameManager::OpeningWaitWithCloths(std::function<bool()> condition) {
    while (!condition()) {
        // Tested in every frame of the wait, so the call can be requested more than once.
        // DisableBasket only switches the basket off, so a repeat has no further effect.
        if (TotalClothRemoved == 4) CallLater("DisableBasket", 2.0f);
        co_await EndOfFrame();
    }
}

// Announces a tool without waiting for it. The scripts use it directly where the wait or the hint
// name does not follow the pattern of Task.
void GameManager::Broadcast(const std::string& tool) { NewTool.Raise(tool); }

// One script step: announce the tool, set the name the hint button sends, then wait.
// Task("DirtCleaner", "Dirt", ...) announces DirtCleaner, while a click on the hint raises "Dirt".
// An empty tool is not announced.
Routine GameManager::Task(std::string tool, std::string hint, std::function<bool()> done) {
    if (!tool.empty()) Broadcast(tool);
    CurrentlyActiveToolName = std::move(hint);
    co_await WaitUntil(std::move(done));
}

Routine GameManager::CleaningChain(bool withSprayers, std::string sprayerHint,
                                   std::optional<std::string> stainRemoverHint) {
    // Each step is awaited before the next tool is announced, so the order of these lines is the
    // order in which the player gets the tools.
    co_await Task("WebCleaner", "CobWebs", [this] { return IsCobWebRemoved; });
    co_await Task("DirtCleaner", "Dirt", [this] { return IsDirtRemoved; });
    co_await Task("WaterCleaner", "WaterCleaner", [this] { return IsWaterRemoved; });
    // Stage 1 passes false: the sprayer and stain remover events are subscribed from stage 2 on,
    // so their flags would stay false there and the script would never go on.
    if (withSprayers) {
        co_await Task("WaterSprayer", std::move(sprayerHint), [this] { return IsBubbleAppeared; });
        // Not written as a Task, since Task always overwrites the hint name. Without a value in
        // stainRemoverHint the sprayer's name stays: in Script6 a hint click still sends
        // "WaterSprayer" during the stain step.
        Broadcast("StainRemover");
        if (stainRemoverHint) CurrentlyActiveToolName = *stainRemoverHint;
        co_await WaitUntil([this] { return IsStainRemoved; });
    }
    co_await Task("WallDirtCleaner", "WallDirt", [this] { return IsWallDirtRemoved; });
    CurrentlyActiveToolName = "";
    // Leaves the finished wall in view for a second before the caller covers the picture.
    co_await Seconds(1.0f);
}

// Fades to black by raising the alpha by 2 per second, so from 0 it takes about half a second: at
// 0.02 s a frame, 0.04 a step and some 25 frames. The last step may end slightly above 1.
Routine GameManager::Cover() {
    for (;;) {
        // Looked up again in every frame, because the image may be gone after a wait. Without one
        // the fade ends at once and the script goes on.
        eng::Image* image = FadingImage.Get();
        if (!image || image->color.a >= 1) co_return;
        image->color = {0, 0, 0, image->color.a + 2 * eng::Time::deltaTime()};
        co_await EndOfFrame();
    }
}

// The reverse of Cover at the same speed. It changes only the colour, so the image stays active
// over the picture when it has become transparent.
Routine GameManager::Uncover() {
    for (;;) {
        eng::Image* image = FadingImage.Get();
        if (!image || image->color.a <= 0) co_return;
        image->color = {0, 0, 0, image->color.a - 2 * eng::Time::deltaTime()};
        co_await EndOfFrame();
    }
}

// Shared ending of the stages that return to their first view. The views are switched only after
// Cover has finished, so the change is not seen, and no Uncover follows because the next scene is
// loaded from here.
Routine GameManager::LeaveWithFirstView(int n, bool settingOff) {
    co_await Cover();
    // Stages 1 to 3 ask for this; 6 to 8 pass false and leave these objects as they are.
    if (settingOff) SettingOffObjects(ObjectsToSettOffAfterCompletion);
    Switch(Scene2, false);
    Switch(Scene3, false);
    Switch(Scene1, true);
    Finish(n);
}

// Builds the scene name from the stage number: 3 gives "Washroom3DressUp".
void GameManager::Finish(int n) {
    // Through the live scene changer with isGoingBack false; a stage started on its own, without
    // one, loads its decoration scene directly so that the player still gets there.
    SceneChangeController::Change("Washroom" + std::to_string(n) + "DressUp", false);
}

// ---- the eight scripts ----

Routine GameManager::Script1() {
    CurrentlyActiveToolName = "ItemsAndTrashAndCloth";
    // Cloths are not waited for: stage 1 has no cloth subscription, so that total stays 0.
    co_await WaitUntil([this] { return TotalItemsRepositioned == 2 && TotalWasteRemoved == 4; });
    co_await CleaningChain(false, "", std::nullopt);
    co_await Cover();
    Switch(Scene1, false);
    Switch(Scene3, true);
    co_await Uncover();
    // Switched on after the fade, so the pieces appear once the new view is fully visible. The
    // other scripts treat their bricks, mirrors and parts likewise.
    SwitchAll(Mirrors, true);
    CurrentlyActiveToolName = "";
    co_await WaitUntil([this] { return TotalMirrorApplied == 5; });
    co_await LeaveWithFirstView(1, true);
}

Routine GameManager::Script2() {
    CurrentlyActiveToolName = "ItemsAndTrashAndCloth";
    co_await OpeningWaitWithCloths(
        [this] { return TotalItemsRepositioned == 2 && TotalWasteRemoved == 5 && TotalClothRemoved == 4; });
    // Both hint arguments carry a value, so the stain remover step sets the hint name anew instead
    // of keeping the sprayer's.
    co_await CleaningChain(true, "", "");
    co_await Cover();
    Switch(Scene1, false);
    Switch(Scene2, true);
    co_await Uncover();
    SwitchAll(TubParts, true);
    CurrentlyActiveToolName = "";
    co_await WaitUntil([this] { return TotalTubPartsApplied == 3; });
    // Each change of view goes Cover, switch, Uncover; switching outside that pair would show the
    // views jumping.
    co_await Cover();
    Switch(Scene2, false);
    Switch(Scene3, true);
    co_await Uncover();
    SwitchAll(ComodeParts, true);
    CurrentlyActiveToolName = "";
    co_await WaitUntil([this] { return TotalComodePartsApplied == 3; });
    co_await LeaveWithFirstView(2, true);
}

Routine GameManager::Script3() {
    CurrentlyActiveToolName = "ItemsAndTrashAndCloth";
    // As in stage 1 there is no cloth subscription here, so only items and waste are counted.
    co_await WaitUntil([this] { return TotalItemsRepositioned == 3 && TotalWasteRemoved == 8; });
    co_await CleaningChain(true, "", std::nullopt);
    co_await Cover();
    Switch(Scene1, false);
    Switch(Scene2, true);
    co_await Uncover();
    // These four steps depend on one another only through their order here: each tool is announced
    // after the previous flag is set.
    co_await Task("InsectKiller", "", [this] { return IsInsectKillerSprayed; });
    co_await Task("ToiletCleaner", "", [this] { return IsToiletCleanerApplied; });
    co_await Task("ToiletBrushCleaner", "", [this] { return IsToiletBrushCleanerApplied; });
    co_await Task("FlushOut", "", [this] { return IsFlushedOut; });
    CurrentlyActiveToolName = "";
    co_await Seconds(1.0f);
    co_await Cover();
    Switch(Scene2, false);
    Switch(Scene3, true);
    co_await Uncover();
    SwitchAll(Bricks, true);
    CurrentlyActiveToolName = "";
    // All six bricks come before the plaster in this stage; Script5 has it the other way round.
    co_await WaitUntil([this] { return TotalBricksApplied == 6; });
    co_await Task("Plaster", "", [this] { return IsPlasterApplied; });
    co_await Task("Roller", "", [this] { return IsRollerApplied; });
    co_await LeaveWithFirstView(3, true);
}

Routine GameManager::Script4() {
    CurrentlyActiveToolName = "ItemsAndTrashAndCloth";
    // This stage counts the floating pieces, whose events arrive through separate handlers and
    // totals from the ordinary items and waste.
    co_await WaitUntil([this] { return TotalFloatingItemsRepositioned == 3 && TotalFloatingWasteRemoved == 4; });
    co_await Task("SuctionPipe", "", [this] { return IsSucktionApplied; });
    Broadcast("Basket");
    // The cloths become draggable and get full white at full opacity only after the suction step,
    // so they cannot be sorted through this script any earlier. Empty entries are skipped.
    for (const auto& cloth : Cloths) {
        GameObject* go = cloth.Get();
        if (!go) continue;
        SetDraggable(go, true);
        if (auto* image = go->GetComponent<eng::Image>()) image->color = {1, 1, 1, 1};
    }
    CurrentlyActiveToolName = "";
    // A plain wait rather than OpeningWaitWithCloths, so the basket is not sent away here.
    co_await WaitUntil([this] { return TotalClothRemoved == 4; });
    co_await CleaningChain(true, "", std::nullopt);
    // This stage has a single view, so nothing is switched behind the cover before the next scene
    // is requested.
    co_await Cover();
    Finish(4);
}

Routine GameManager::Script5() {
    Broadcast("Basket");
    CurrentlyActiveToolName = "ItemsAndTrashAndCloth";
    co_await OpeningWaitWithCloths(
        [this] { return TotalItemsRepositioned == 3 && TotalWasteRemoved == 4 && TotalClothRemoved == 4; });
    co_await CleaningChain(true, "", std::nullopt);
    co_await Cover();
    Switch(Scene2, false);
    Switch(Scene3, true);
    co_await Uncover();
    // The plaster has to be finished before the bricks are switched on, and eight of them are
    // expected.
    co_await Task("Plaster", "", [this] { return IsPlasterApplied; });
    SwitchAll(Bricks, true);
    CurrentlyActiveToolName = "";
    co_await WaitUntil([this] { return TotalBricksApplied == 8; });
    Finish(5);
}

Routine GameManager::Script6() {
    Broadcast("Basket");
    CurrentlyActiveToolName = "ItemsAndTrashAndCloth";
    co_await OpeningWaitWithCloths(
        [this] { return TotalItemsRepositioned == 3 && TotalWasteRemoved == 4 && TotalClothRemoved == 4; });
    // The first hint names the sprayer and the second has no value, so "WaterSprayer" stays the
    // hint through the stain remover step.
    co_await CleaningChain(true, "WaterSprayer", std::nullopt);
    co_await Cover();
    Switch(Scene2, false);
    Switch(Scene3, true);
    co_await Uncover();
    SwitchAll(Mirrors, true);
    CurrentlyActiveToolName = "";
    co_await WaitUntil([this] { return TotalMirrorApplied == 5; });
    // Passes false, so ObjectsToSettOffAfterCompletion is left alone.
    co_await LeaveWithFirstView(6, false);
}

// Not a coroutine itself: it hands back the routine of the shared script, which StartRoutine then
// runs. Stage 7 gives no stain remover hint, so the sprayer's stays.
Routine GameManager::Script7() { return MirrorWashroomScript(7, std::nullopt); }

// Differs from stage 7 in the number and in giving a stain remover hint, which replaces the
// sprayer's during that step.
Routine GameManager::Script8() { return MirrorWashroomScript(8, ""); }

Routine GameManager::MirrorWashroomScript(int n, std::optional<std::string> stainRemoverHint) {
    Broadcast("Basket");
    CurrentlyActiveToolName = "ItemsAndTrashAndCloth";
    // These washrooms have no items to put back.
    co_await OpeningWaitWithCloths([this] { return TotalWasteRemoved == 4 && TotalClothRemoved == 4; });
    // The optional is moved on as it is, so CleaningChain can still tell "no hint given" from a
    // given one.
    co_await CleaningChain(true, "WaterSprayer", std::move(stainRemoverHint));
    co_await Cover();
    Switch(Scene2, false);
    Switch(Scene3, true);
    // The object OnStart moved to POPOS in these two stages; it goes off together with the view
    // being left.
    Switch(PSObj, false);
    co_await Uncover();
    SwitchAll(Mirrors, true);
    CurrentlyActiveToolName = "";
    // Six mirrors here, against five in stages 1 and 6.
    co_await WaitUntil([this] { return TotalMirrorApplied == 6; });
    co_await LeaveWithFirstView(n, false);
}

namespace {
// DisableBasket has to be in this list because it is called by name. The event table uses the
// handlers through member pointers and does not depend on their strings.
const bool registered = [] {
    auto t = eng::Registry::Declare<GameManager>("GameManager");
    t.Field("ObjectsToSettOffAfterCompletion", &GameManager::ObjectsToSettOffAfterCompletion)
        .Field("Scene1", &GameManager::Scene1)
        .Field("Scene2", &GameManager::Scene2)
        .Field("Scene3", &GameManager::Scene3)
        .Field("PSObj", &GameManager::PSObj)
        .Field("Basket", &GameManager::Basket)
        .Field("POPOS", &GameManager::POPOS)
        .Field("FadingImage", &GameManager::FadingImage)
        .Field("Bricks", &GameManager::Bricks)
        .Field("Mirrors", &GameManager::Mirrors)
        .Field("TubParts", &GameManager::TubParts)
        .Field("ComodeParts", &GameManager::ComodeParts)
        .Field("Cloths", &GameManager::Cloths)
        .Method("OnHintClick", &GameManager::OnHintClick)
        .Method("OnMainMenu", &GameManager::OnMainMenu)
        .Method("DisableBasket", &GameManager::DisableBasket)
        .Method("OnItemRepositioned", &GameManager::OnItemRepositioned)
        .Method("OnFloatingItemRepositioned", &GameManager::OnFloatingItemRepositioned)
        .Method("OnWasteRemoved", &GameManager::OnWasteRemoved)
        .Method("OnFloatingWasteRemoved", &GameManager::OnFloatingWasteRemoved)
        .Method("OnClothRemoved", &GameManager::OnClothRemoved)
        .Method("OnCobWebRemovedCompletely", &GameManager::OnCobWebRemovedCompletely)
        .Method("OnDirtRemovedCompletely", &GameManager::OnDirtRemovedCompletely)
        .Method("OnWaterRemovedCompletely", &GameManager::OnWaterRemovedCompletely)
        .Method("OnSprayBubbleAppearedCompletely", &GameManager::OnSprayBubbleAppearedCompletely)
        .Method("OnStainsRemovedCompletely", &GameManager::OnStainsRemovedCompletely)
        .Method("OnWallDirtRemovedCompletely", &GameManager::OnWallDirtRemovedCompletely)
        .Method("OnInsectKilledCompletely", &GameManager::OnInsectKilledCompletely)
        .Method("OnToiletCleanerAppliedCompletely", &GameManager::OnToiletCleanerAppliedCompletely)
        .Method("OnToiletBrushCleanerAppliedCompletely", &GameManager::OnToiletBrushCleanerAppliedCompletely)
        .Method("OnFlushedOutCompletely", &GameManager::OnFlushedOutCompletely)
        .Method("OnBrickApplied", &GameManager::OnBrickApplied)
        .Method("OnPlasterCompletely", &GameManager::OnPlasterCompletely)
        .Method("OnRollerAppliedCompletely", &GameManager::OnRollerAppliedCompletely)
        .Method("OnMirrorApplied", &GameManager::OnMirrorApplied)
        .Method("OnTubPartsApplied", &GameManager::OnTubPartsApplied)
        .Method("OnComodePartsApplied", &GameManager::OnComodePartsApplied)
        .Method("OnSucktionAppliedCompletely", &GameManager::OnSucktionAppliedCompletely)
        .Requires([](eng::Component& c, std::vector<std::string>& problems) {
            auto& gm = static_cast<GameManager&>(c);
            // The stage still runs without the image, since Cover and Uncover return at once, so
            // the gap is reported here.
            if (!gm.FadingImage) {
                problems.push_back("FadingImage is missing, so the views change without a fade");
            } else if (gm.FadingImage->raycastTarget) {
                problems.push_back("FadingImage is a raycast target over the whole picture, so no element can be picked up");
            }
        });
    return true;
}();
}  // namespace

}  // namespace game
