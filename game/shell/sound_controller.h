#pragma once
// All sound of the app: the menu and stage music, the cues, and the loops of the cleaning
// instruments, each an audio source on a child object of the controller (named after its field,
// so the trace names it). One controller serves the whole run and is kept across scene loads, so
// music goes on playing through them; only the music operations start and stop it.
#include <memory>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/run_reset.h"

namespace game {

class SoundController : public eng::Component {
public:
    using Source = eng::Handle<eng::AudioSource>;

    // The live controller, set once before its first frame.
    static inline eng::RunLong<eng::Handle<SoundController>> instance{};

    Source ClickSound;
    Source ScreenShotSound;
    Source SmallTaskDoneSound;
    Source TaskDoneSound;
    Source ToolCompletionSound;
    Source DustBinSound;
    Source ClouthSound;
    Source HomeSound;
    Source Stage1Sound;
    Source Stage2Sound;
    Source Stage3Sound;
    Source Stage4Sound;
    Source Stage5Sound;
    Source Stage6Sound;
    Source Stage7Sound;
    Source Stage8Sound;
    Source DirtCleanerSound;
    Source WaterCleanerSound;
    Source WebCleanerSound;
    Source SpraySound;
    Source HarpicCleaner;
    Source FlushSound;
    Source WaterSuction;

    void OnStart() override;
    // The cues and the instruments' loops: any scene's taps and steps play them through the live
    // controller. Not the music, which the scenes that start it name (their SoundsPlayedAtStart).
    void SoundsPlayedInPlay(std::vector<std::shared_ptr<eng::AudioClip>>& clips) const override;

    // Cues: each plays its source from the start, restarting it when it is playing already.
    void PlayClickSound();
    void PlayScreenShotSound();
    void PlaySmallTaskDoneSound();
    void PlayTaskDoneSound();
    void PlayToolCompletionSound();
    void PlayDustBinSound();
    void PlayClothSound();

    // Music. The menu music stops every stage's music; a stage's music stops the menu music and
    // the previous washroom's music only.
    void OnHomeSound();
    void OnStage1Sound();
    void OnStage2Sound();
    void OnStage3Sound();
    void OnStage4Sound();
    void OnStage5Sound();
    void OnStage6Sound();
    void OnStage7Sound();
    void OnStage8Sound();

    // Stage1Sound to Stage8Sound by number; nullptr outside 1 to 8 or when not set.
    eng::AudioSource* StageSound(int stage) const;

    // The music switch: sets the mute flag of every audio source among the controller's children
    // (inactive ones included). It lasts for the run and is not stored.
    void MuteAll(bool muted);
    // The first child's source is the reference of the switch: muted exactly when all are.
    bool IsMuted() const;
    eng::AudioSource* FirstSource() const;

    // The live controller, or nullptr.
    static SoundController* Live() { return instance->Get(); }
    // Direct use of one source through the live controller, as the instruments start, stop and
    // check their loops:  SoundController::Play(&SoundController::DirtCleanerSound).
    // Without a live controller or a source nothing happens (and nothing plays).
    static void Play(Source SoundController::*source);
    static void Stop(Source SoundController::*source);
    static bool IsPlaying(Source SoundController::*source);
    // Adds the clip of a source to a list of the sounds a scene plays in its first frames
    // (Component::SoundsPlayedAtStart); nothing without a source or a clip.
    static void NameClip(const eng::AudioSource* source, std::vector<std::shared_ptr<eng::AudioClip>>& clips);

private:
    void OnStageSound(int stage);
};

}  // namespace game
