#pragma once
// The stage task sequencer of a 2D clean-up stage ("Washroom1CleanUp" to "Washroom8CleanUp").
//
// Before the stage's first frame it plays the washroom's music and starts the washroom's script, a
// routine that hands out the instruments one at a time on NewTool, waits for the completion events
// of the instruments and pieces (counted by the handlers below), switches the views of the picture
// behind a black fade and, after the last task, loads the washroom's decoration scene through the
// scene changer. The handlers are subscribed, while the object is enabled, to the completion events
// of exactly the controllers that the washroom uses.
//
// The scripts wait with "test at once, then at the end of every frame", so a completion raised
// anywhere in a frame (a drag in OnUpdate, a tween's callback, a delayed call) moves the script on
// at the end of that same frame.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/time/routine.h"
#include "engine/ui/image.h"

namespace game {

class GameManager : public eng::Component {
public:
    // Handler types of the two broadcasts: one string argument, no result.
    using NewToolAssigner = void(std::string name);
    using HintCall = void(std::string name);

    // The instrument name to bring into play now.
    static inline eng::StaticEvent<std::string> NewTool{"GameManager.NewTool"};
    // The hint name of the task in progress, raised by the hint button.
    static inline eng::StaticEvent<std::string> Hint{"GameManager.Hint"};

    // Hint name of the task in progress; "" while the task offers no hint.
    std::string CurrentlyActiveToolName;
    // Switched off at the end of scripts 1, 2 and 3.
    std::vector<eng::Handle<eng::GameObject>> ObjectsToSettOffAfterCompletion;
    // The views of the washroom picture.
    eng::Handle<eng::GameObject> Scene1;
    eng::Handle<eng::GameObject> Scene2;
    eng::Handle<eng::GameObject> Scene3;
    // A particle effect object, moved to POPOS at the start of scripts 7 and 8.
    eng::Handle<eng::GameObject> PSObj;
    // The cloth basket, switched off by DisableBasket.
    eng::Handle<eng::GameObject> Basket;
    eng::Handle<eng::GameObject> POPOS;
    // The full-screen cover of the black fades; transparent at start, above the picture.
    eng::Handle<eng::Image> FadingImage;

    int32_t TotalWasteRemoved = 0;
    int32_t TotalFloatingWasteRemoved = 0;
    int32_t TotalItemsRepositioned = 0;
    int32_t TotalFloatingItemsRepositioned = 0;
    int32_t TotalClothRemoved = 0;
    bool IsCobWebRemoved = false;
    bool IsDirtRemoved = false;
    bool IsWaterRemoved = false;
    bool IsBubbleAppeared = false;
    bool IsStainRemoved = false;
    bool IsWallDirtRemoved = false;
    bool IsInsectKillerSprayed = false;
    bool IsToiletCleanerApplied = false;
    bool IsToiletBrushCleanerApplied = false;
    bool IsFlushedOut = false;
    bool IsPlasterApplied = false;
    int32_t TotalBricksApplied = 0;
    bool IsRollerApplied = false;
    int32_t TotalMirrorApplied = 0;
    int32_t TotalTubPartsApplied = 0;
    int32_t TotalComodePartsApplied = 0;
    bool IsSucktionApplied = false;

    // Pieces switched on together by the script.
    std::vector<eng::Handle<eng::GameObject>> Bricks;
    std::vector<eng::Handle<eng::GameObject>> Mirrors;
    std::vector<eng::Handle<eng::GameObject>> TubParts;
    std::vector<eng::Handle<eng::GameObject>> ComodeParts;
    // The cloths; script 4 makes them draggable.
    std::vector<eng::Handle<eng::GameObject>> Cloths;

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void SoundsPlayedAtStart(std::vector<std::shared_ptr<eng::AudioClip>>& clips) const override;
    // The hint's glow, which the first tap of the hint button shows.
    void PicturesLoadedAtStart(std::vector<std::string>& paths) const override;
    void OnUpdate() override;

    // The hint button's handler: the click cue, then Hint with CurrentlyActiveToolName.
    void OnHintClick();
    // The stage's way back (Escape, or a back button): the click cue, then "WashroomSelection" at
    // once, without the loading screen. The stage's progress is not kept.
    void OnMainMenu();
    void SettingOffObjects(const std::vector<eng::Handle<eng::GameObject>>& arr);
    void DisableBasket();

    // Completion handlers, one per controller class.
    void OnItemRepositioned();
    void OnFloatingItemRepositioned();
    void OnWasteRemoved();
    void OnFloatingWasteRemoved();
    void OnClothRemoved();
    void OnCobWebRemovedCompletely();
    void OnDirtRemovedCompletely();
    void OnWaterRemovedCompletely();
    void OnSprayBubbleAppearedCompletely();
    void OnStainsRemovedCompletely();
    void OnWallDirtRemovedCompletely();
    void OnInsectKilledCompletely();
    void OnToiletCleanerAppliedCompletely();
    void OnToiletBrushCleanerAppliedCompletely();
    void OnFlushedOutCompletely();
    void OnBrickApplied();
    void OnPlasterCompletely();
    void OnRollerAppliedCompletely();
    void OnMirrorApplied();
    void OnTubPartsApplied();
    void OnComodePartsApplied();
    void OnSucktionAppliedCompletely();

    // The number of a clean-up stage from its scene name, 1 to 8; 0 for any other name.
    static int StageNumber(std::string_view sceneName);

    // One completion event of the subscription table, with the stages ("12345678", a digit per
    // stage that uses it) whose GameManager listens to it.
    struct Subscription {
        const char* controller;
        eng::StaticEvent<>* event;
        void (GameManager::*handler)();
        std::string_view stages;
    };
    static const std::vector<Subscription>& Subscriptions();

private:
    eng::Routine Script1();
    eng::Routine Script2();
    eng::Routine Script3();
    eng::Routine Script4();
    eng::Routine Script5();
    eng::Routine Script6();
    eng::Routine Script7();
    eng::Routine Script8();
    // Scripts 7 and 8 differ only in the stain remover's hint and the scene they finish with.
    eng::Routine MirrorWashroomScript(int n, std::optional<std::string> stainRemoverHint);

    // Building blocks of the scripts.
    eng::Routine WaitUntil(std::function<bool()> condition);
    // The opening wait of the washrooms with cloths: while it waits, every frame in which the four
    // cloths are in the basket schedules DisableBasket 2 s later.
    eng::Routine OpeningWaitWithCloths(std::function<bool()> condition);
    // Broadcast `tool` (none when empty), set the hint, wait until `done`.
    eng::Routine Task(std::string tool, std::string hint, std::function<bool()> done);
    // C1 to C7; without sprayers C4 and C5 are left out. An empty stainRemoverHint keeps the hint
    // of the sprayer step.
    eng::Routine CleaningChain(bool withSprayers, std::string sprayerHint, std::optional<std::string> stainRemoverHint);
    eng::Routine Cover();
    eng::Routine Uncover();
    // The ending of scripts 1, 2, 3, 6, 7 and 8: Cover, optionally ObjectsToSettOffAfterCompletion
    // off, Scene1 restored as the only view, Finish.
    eng::Routine LeaveWithFirstView(int n, bool settingOff);
    void Broadcast(const std::string& tool);
    void Finish(int n);

    // The subscriptions made at enable, removed as they are at disable. A copy of the component (a
    // cloned object) starts with none, since it has subscribed nothing yet.
    struct Subscribed {
        Subscribed() = default;
        Subscribed(const Subscribed&) {}
        Subscribed& operator=(const Subscribed&) { return *this; }
        std::vector<const Subscription*> list;
    };
    Subscribed m_subscribed;
};

}  // namespace game
