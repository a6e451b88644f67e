#pragma once
// The wipe cleaners: the cobweb brush, the dirt cleaner, the wall-dirt cleaner and the mop. One
// design serves all four; what differs between them is a WipeProfile (data) and the lists each
// class keeps under its own names.
//
// Life of a wipe cleaner in a stage (the entrance, the hand, the parking place and the way out
// of view are those of every handed instrument, HandedInstrument):
//   out of view     where the scene puts the instrument and its pointing hand
//   called in       its instrument name on GameManager.NewTool: the tool cue; after 1 s instrument
//                   and hand slide in over 0.5 s (ease-out-expo) to CleanerDummy and HandDummy;
//                   at 1.5 s the indication object shows
//   held            the indication hides and the hand springs away; every dragged frame the
//                   instrument follows the finger, and the spots within reach of its tip (child 0)
//                   fade; a spot at alpha 0.2 or less is removed, with a small cue and a burst
//   released        instrument and hand spring back to their in-view places, the indication shows;
//                   partly faded spots keep their alpha
//   complete        the last spot gone: the completion event, the held element cleared, instrument
//                   and hand spring to their in-view places and from there out of view
//
// Content of every wipe cleaner: the controller sits on the instrument's own image, a button
// tagged "Selectable"; its child 0 is the cleaning tip; each spot has its two size markers as
// child 0 and child 1 (a puddle also its water image as child 2); Hand, HandDummy and
// CleanerDummy are set; CompletionParticlesUI holds three effects; the stage's
// IndicationReferences names the instrument's indication object.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "engine/time/routine.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "game/shell/sound_controller.h"
#include "game/stage/indication_references.h"
#include "game/instruments/handed_instrument.h"

namespace game {

// One row of the table of differences between the wipe cleaners.
struct WipeProfile {
    // How a spot in range takes its sound.
    enum class InRangeSound {
        RestartEveryFrame,  // played from its beginning in every such frame
        WithSpotEffect,     // started with the spot's effect when that is not playing, and whenever it is not playing
        StartAndLog,        // started when not playing, with the diagnostic line "Playing"
    };
    // What a spot out of range does.
    enum class OutOfRange {
        SpriteAndSound,           // the default sprite back, the sound stopped
        SpotEffectSoundAnimator,  // only while the spot's effect plays: sound, effect and animator stopped
        Sound,                    // the sound stopped
    };
    // The colour a fading spot is given, with its lowered alpha.
    enum class FadeTint { White, Black, Kept };
    enum class Hint { Blink, Pulse };

    std::string_view instrumentName;
    std::string_view hintType;
    eng::Handle<eng::GameObject> IndicationReferences::*indication;
    SoundController::Source SoundController::*sound;
    // The instrument stands at (x, y + fingerOffsetY, 0) of the finger's world point.
    float fingerOffsetY;
    // A spot is in range when the tip's gap to it is less than reach times its size.
    float reach;
    // True: every spot in range fades. False: the spots are examined in order and only the first
    // one in range fades (the ones before it get the out-of-range action).
    bool wipesEverySpotInRange;
    // -1: the spot's own image fades; otherwise the image of this child of the spot.
    int fadingChild;
    FadeTint fadeTint;
    float fadePerSecond;
    InRangeSound inRangeSound;
    OutOfRange outOfRange;
    // Removal: the small cue before stopping the sound (true) or after it (false).
    bool smallCueBeforeStop;
    // Completion plays the task cue after stopping the sound.
    bool taskCueOnCompletion;
    // The instrument's sprite cycles through AnimatedSprites while a spot is in range.
    bool cyclesSprites;
    // The instrument's animator runs while wiping.
    bool switchesAnimator;
    // Release and CleanerHasReachedToHand stop the controller's routines.
    bool stopsRoutines;
    // CleanerHasReachedToHand puts the default sprite back.
    bool spriteBackWhenReachedHand;
    Hint hint;
    // The hint copies' colour as they are made, and the blink's colours.
    eng::Color copyColour, blinkOn, blinkOff, blinkFinal;
};

// The lists a wipe cleaner class keeps under its own names; a class without one leaves it empty.
struct WipeParts {
    std::vector<eng::Handle<eng::RectTransform>>* spots = nullptr;
    std::vector<eng::Handle<eng::GameObject>>* copies = nullptr;
    std::vector<eng::Handle<eng::ParticleSystem>>* effects = nullptr;
    std::shared_ptr<eng::Sprite>* defaultSprite = nullptr;
    eng::RoutineHandle* hintCoroutine = nullptr;
    std::vector<std::shared_ptr<eng::Sprite>>* animatedSprites = nullptr;
    int* animatedSpriteCounter = nullptr;
};

class WipeCleaner : public HandedInstrument {
public:
    // A spot is removed once its alpha is at most this.
    inline static constexpr float kRemovedAtAlpha = 0.2f;
    // A spot takes 1.6 s (0.8 s for wall dirt) to fade from opaque to 0.2, on whole frames.
    inline static constexpr float kRemovalMargin = kAlphaMargin;
    inline static constexpr int kBlinks = 10;
    inline static constexpr float kBlinkHalf = 0.5f;
    // The cobweb brush shows its next sprite every sixth frame.
    inline static constexpr int kFramesPerSprite = 6;

    // Marker of the instrument's in-view parking place.
    eng::Handle<eng::RectTransform> CleanerDummy;
    // Recorded before the first frame.
    eng::Vec3 CleanerDefaultPositionOutCamera{};
    eng::Vec3 CleanerDefaultPositionInCamera{};

    void OnEnable() override;
    void OnDisable() override;
    // Makes the hint copies and records the default sprite and the four places.
    void OnStart() override;

    // Acts on the class's own instrument name only. A repeated broadcast replays the entrance.
    void InstrumentChangeEventReciever(std::string name);
    // Acts on the class's own hint type only, while the task is not done.
    void OnHintClick(std::string HintType);
    void InstrumentIsCaptured() override;
    void InstrumentIsBeingDragged() override;
    void InstrumentIsLeft() override;
    // The return after completion has reached the in-view places: instrument and hand leave.
    void CleanerHasReachedToHand();
    // The hint blink: ten times the copies on for 0.5 s and off for 0.5 s, then hidden.
    eng::Routine HintDuration();

    const WipeProfile& Profile() const { return GetProfile(); }
    // The spots still to clean, in order.
    const std::vector<eng::Handle<eng::RectTransform>>& Spots() { return *Parts().spots; }

protected:
    virtual const WipeProfile& GetProfile() const = 0;
    virtual WipeParts Parts() = 0;
    virtual void RaiseCompletion() = 0;
    Parking Places() override {
        return {&CleanerDummy, &CleanerDefaultPositionOutCamera, &CleanerDefaultPositionInCamera};
    }
    eng::Handle<eng::GameObject> IndicationReferences::*Indication() const override { return Profile().indication; }

private:
    bool WipeSpot(size_t i, bool effectWasPlaying);
    void RemoveSpot(size_t i);
    void DropEntry(size_t i);
    void OutOfRange(size_t i, bool effectWasPlaying);
    void Complete();
    bool EffectPlaying(size_t i);
    eng::ParticleSystem* Effect(size_t i);
    eng::Image* InstrumentImage() const;
    void PutDefaultSpriteBack();
    void CycleSprite();
    void SetAnimator(bool on);
    void SetCopies(eng::Color colour);
    bool BlinkRunning();
    void StopRoutinesAndBlink();
    void PlaySound();
    void StopSound();
};

// The content a wipe cleaner needs, for the classes' registrations.
void RequireWipeContent(eng::Component& c, std::vector<std::string>& problems);

}  // namespace game
