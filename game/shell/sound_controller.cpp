/*
 * Plays, stops and mutes the app's sounds through audio source handles held by one live
 * controller. OnStart makes the first controller the live one, and the static Play, Stop and
 * IsPlaying look it up on each call, so they have no effect until it has started. The stage music
 * methods share OnStageSound, which finds its sources by number through StageSound. A handle may
 * be empty, so the code tests a source before using it.
 */
#include "game/shell/sound_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"

namespace game {

namespace {

using SC = SoundController;

// Runs while the program's static objects are initialized; the constant exists only to trigger it.
// The strings are the names the registry knows the members by, so a renamed member and its string
// need looking at together.
const bool registered = [] {
    eng::Registry::Declare<SC>("SoundController")
        .Field("ClickSound", &SC::ClickSound)
        .Field("ScreenShotSound", &SC::ScreenShotSound)
        .Field("SmallTaskDoneSound", &SC::SmallTaskDoneSound)
        .Field("TaskDoneSound", &SC::TaskDoneSound)
        .Field("ToolCompletionSound", &SC::ToolCompletionSound)
        .Field("DustBinSound", &SC::DustBinSound)
        .Field("ClouthSound", &SC::ClouthSound)
        .Field("HomeSound", &SC::HomeSound)
        .Field("Stage1Sound", &SC::Stage1Sound)
        .Field("Stage2Sound", &SC::Stage2Sound)
        .Field("Stage3Sound", &SC::Stage3Sound)
        .Field("Stage4Sound", &SC::Stage4Sound)
        .Field("Stage5Sound", &SC::Stage5Sound)
        .Field("Stage6Sound", &SC::Stage6Sound)
        .Field("Stage7Sound", &SC::Stage7Sound)
        .Field("Stage8Sound", &SC::Stage8Sound)
        .Field("DirtCleanerSound", &SC::DirtCleanerSound)
        .Field("WaterCleanerSound", &SC::WaterCleanerSound)
        .Field("WebCleanerSound", &SC::WebCleanerSound)
        .Field("SpraySound", &SC::SpraySound)
        .Field("HarpicCleaner", &SC::HarpicCleaner)
        .Field("FlushSound", &SC::FlushSound)
        .Field("WaterSuction", &SC::WaterSuction)
        .Method("PlayClickSound", &SC::PlayClickSound)
        .Method("PlayScreenShotSound", &SC::PlayScreenShotSound)
        .Method("PlaySmallTaskDoneSound", &SC::PlaySmallTaskDoneSound)
        .Method("PlayTaskDoneSound", &SC::PlayTaskDoneSound)
        .Method("PlayToolCompletionSound", &SC::PlayToolCompletionSound)
        .Method("PlayDustBinSound", &SC::PlayDustBinSound)
        .Method("PlayClothSound", &SC::PlayClothSound)
        .Method("OnHomeSound", &SC::OnHomeSound)
        .Method("OnStage1Sound", &SC::OnStage1Sound)
        .Method("OnStage2Sound", &SC::OnStage2Sound)
        .Method("OnStage3Sound", &SC::OnStage3Sound)
        .Method("OnStage4Sound", &SC::OnStage4Sound)
        .Method("OnStage5Sound", &SC::OnStage5Sound)
        .Method("OnStage6Sound", &SC::OnStage6Sound)
        .Method("OnStage7Sound", &SC::OnStage7Sound)
        .Method("OnStage8Sound", &SC::OnStage8Sound)
        .Method("MuteAll", &SC::MuteAll);
    return true;
}();

// An empty handle makes this a no-op, so the cue methods need no test of their own.
void PlaySource(const SC::Source& s) {
    if (s) s->Play();
}
void StopSource(const SC::Source& s) {
    if (s) s->Stop();
}

}  // namespace

void SoundController::OnStart() {
    // A second controller would leave the first one's music playing with nobody to stop it, so
    // only the first one serves the run; another stays silent in its scene.
    if (SoundController* live = Live(); live && live != this) {
        eng::LogWarning("SoundController: " + gameObject().Path() + " is a second sound controller; the one of " +
                        live->gameObject().Path() + " goes on serving the run");
        // Leaving here skips KeepAcrossLoads as well, and instance goes on pointing to the first
        // controller.
        return;
    }
    instance = eng::Handle<SoundController>(this);
    eng::SceneManager::KeepAcrossLoads(&gameObject());
}

void SoundController::SoundsPlayedInPlay(std::vector<std::shared_ptr<eng::AudioClip>>& clips) const {
    // The static calls reach only the live controller's sources, so a second controller has
    // nothing to report.
    if (Live() != this) return;
    // HomeSound and the eight stage sounds are left out on purpose. A new cue or loop has to be
    // added here as well as to the registry list, or its clip is not reported.
    for (const Source* s : {&ClickSound, &ScreenShotSound, &SmallTaskDoneSound, &TaskDoneSound, &ToolCompletionSound,
                            &DustBinSound, &ClouthSound, &DirtCleanerSound, &WaterCleanerSound, &WebCleanerSound,
                            &SpraySound, &HarpicCleaner, &FlushSound, &WaterSuction})
        NameClip(s->Get(), clips);
}

void SoundController::PlayClickSound() { PlaySource(ClickSound); }
void SoundController::PlayScreenShotSound() { PlaySource(ScreenShotSound); }
void SoundController::PlaySmallTaskDoneSound() { PlaySource(SmallTaskDoneSound); }
void SoundController::PlayTaskDoneSound() { PlaySource(TaskDoneSound); }
void SoundController::PlayToolCompletionSound() { PlaySource(ToolCompletionSound); }
void SoundController::PlayDustBinSound() { PlaySource(DustBinSound); }
void SoundController::PlayClothSound() { PlaySource(ClouthSound); }

eng::AudioSource* SoundController::StageSound(int stage) const {
    // These are pointers to members, so one static table serves whichever controller is asked. The
    // order counts: stage 3 reads kStages[2], which is Stage3Sound.
    static constexpr Source SoundController::*kStages[] = {&SC::Stage1Sound, &SC::Stage2Sound, &SC::Stage3Sound,
                                                            &SC::Stage4Sound, &SC::Stage5Sound, &SC::Stage6Sound,
                                                            &SC::Stage7Sound, &SC::Stage8Sound};
    // Has to come before the table is indexed. OnStageSound relies on it too: for stage 1 it asks
    // for stage 0 and gets nullptr, meaning there is no previous music.
    if (stage < 1 || stage > 8) return nullptr;
    return (this->*kStages[stage - 1]).Get();
}

void SoundController::OnHomeSound() {
    // No field records which stage is playing, so all eight are stopped.
    for (int stage = 1; stage <= 8; ++stage)
        if (eng::AudioSource* s = StageSound(stage)) s->Stop();
    PlaySource(HomeSound);
}

void SoundController::OnStageSound(int stage) {
    StopSource(HomeSound);
    // For stage 3 this stops Stage2Sound and the next line starts Stage3Sound; the other stages'
    // sources are left as they are.
    if (eng::AudioSource* previous = StageSound(stage - 1)) previous->Stop();
    if (eng::AudioSource* music = StageSound(stage)) music->Play();
}

void SoundController::OnStage1Sound() { OnStageSound(1); }
void SoundController::OnStage2Sound() { OnStageSound(2); }
void SoundController::OnStage3Sound() { OnStageSound(3); }
void SoundController::OnStage4Sound() { OnStageSound(4); }
void SoundController::OnStage5Sound() { OnStageSound(5); }
void SoundController::OnStage6Sound() { OnStageSound(6); }
void SoundController::OnStage7Sound() { OnStageSound(7); }
void SoundController::OnStage8Sound() { OnStageSound(8); }

void SoundController::MuteAll(bool muted) {
    std::vector<eng::AudioSource*> sources;
    // The flag is set on the sources found at this moment; one added later keeps its own flag
    // until the next call.
    gameObject().GetComponentsInChildren<eng::AudioSource>(sources, true);
    for (eng::AudioSource* s : sources) s->SetMute(muted);
}

eng::AudioSource* SoundController::FirstSource() const {
    eng::GameObject* first = gameObject().child(0);
    return first ? first->GetComponent<eng::AudioSource>() : nullptr;
}

// Reads one source because MuteAll gives them all the same flag. Without a first child, or a
// source on it, the answer is false.
bool SoundController::IsMuted() const {
    eng::AudioSource* first = FirstSource();
    return first && first->mute;
}

// The member pointer is resolved against the controller that is live at the call, so callers need
// not hold a controller themselves.
void SoundController::Play(Source SoundController::*source) {
    if (SoundController* c = Live()) PlaySource(c->*source);
}

void SoundController::Stop(Source SoundController::*source) {
    if (SoundController* c = Live()) StopSource(c->*source);
}

// Accepts a null pointer, so callers can hand over the result of Get() or StageSound untested.
void SoundController::NameClip(const eng::AudioSource* source, std::vector<std::shared_ptr<eng::AudioClip>>& clips) {
    if (source && source->clip) clips.push_back(source->clip);
}

bool SoundController::IsPlaying(Source SoundController::*source) {
    SoundController* c = Live();
    // Evaluated left to right: a missing controller or an empty handle gives false before the
    // source is used.
    return c && (c->*source) && (c->*source)->isPlaying();
}

}  // namespace game
