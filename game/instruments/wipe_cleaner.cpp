/*
 * Carries out the wiping shared by the cleaners that derive from it. A subclass gives a
 * WipeProfile with the settings and a WipeParts with pointers to its own lists, where an optional
 * part may be null. Each dragged frame goes through the spots, fades those in range and removes
 * the ones faded far enough; once none is left, Complete raises the event and sends the instrument
 * away. Spots, effects and hint copies are matched by index, so entries are removed from all of
 * them together in DropEntry. OnStart must run before a hint, since it makes the copies that
 * blink.
 */
#include "game/instruments/wipe_cleaner.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/animator.h"
#include "engine/time/clock.h"
#include "game/stage/game_manager.h"
#include "game/stage/hint_pulse.h"
#include "game/stage/input_handler.h"

namespace game {

using eng::GameObject;
using eng::Vec3;

namespace {

GameObject* ObjectOf(const eng::Handle<eng::RectTransform>& rt) { return rt ? &rt->gameObject() : nullptr; }

// A null list or one shorter than i is left alone, so callers can pass optional lists without
// testing them first.
template <class T>
void EraseAt(std::vector<T>* list, size_t i) {
    if (list && i < list->size()) list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
}

// With no live sound controller the cue is simply skipped.
void Cue(void (SoundController::*cue)()) {
    if (SoundController* sound = SoundController::Live()) (sound->*cue)();
}

}  // namespace

// ---- subscriptions and start ----

void WipeCleaner::OnEnable() {
    GameManager::NewTool.Add(this, &WipeCleaner::InstrumentChangeEventReciever);
    GameManager::Hint.Add(this, &WipeCleaner::OnHintClick);
}

void WipeCleaner::OnDisable() {
    GameManager::NewTool.Remove(this, &WipeCleaner::InstrumentChangeEventReciever);
    GameManager::Hint.Remove(this, &WipeCleaner::OnHintClick);
    // Switching the object off ends its routines; a blink cut short that way hides its copies and
    // frees its handle, as a stopped blink does.
    WipeParts parts = Parts();
    // A handle that is already empty means no blink was under way, and the copies are then left as
    // they are.
    if (parts.hintCoroutine && *parts.hintCoroutine) {
        *parts.hintCoroutine = {};
        SetCopies(Profile().blinkFinal);
    }
}

void WipeCleaner::OnStart() {
    const WipeProfile& p = Profile();
    WipeParts parts = Parts();
    if (parts.copies) {
        // The list is rebuilt from the spots, so entries already in it cannot shift the pairing by
        // index.
        parts.copies->clear();
        // Each copy goes under its spot as its last child, after the two markers, keeping its world
        // place; so it moves, hides and goes away with its spot.
        for (const auto& spotRt : *parts.spots) {
            GameObject* spot = ObjectOf(spotRt);
            if (!spot) {
                // An empty entry stands in for a missing spot. With spots A, none, C the copies
                // are A', empty, C', so index 2 still means C in both lists.
                parts.copies->emplace_back();
                continue;
            }
            // The copy is first made beside the spot and moved under it afterwards, so it is
            // duplicated before the spot has a copy among its children.
            GameObject* copy = eng::World::Instantiate(*spot, spot->parent());
            copy->SetParent(spot, true);
            if (auto* image = copy->GetComponent<eng::Image>()) image->color = p.copyColour;
            parts.copies->emplace_back(copy);
        }
    }
    // Recorded before any wiping, because CycleSprite overwrites the image's sprite and
    // PutDefaultSpriteBack needs the first one.
    if (parts.defaultSprite) {
        eng::Image* image = InstrumentImage();
        *parts.defaultSprite = image ? image->sprite : nullptr;
    }
    RecordPlaces();
}

// ---- entrance, capture, release ----

void WipeCleaner::InstrumentChangeEventReciever(std::string name) {
    if (name != Profile().instrumentName) return;
    Enter(true);
}

void WipeCleaner::InstrumentIsCaptured() { TakeUp(); }

// Letting go silences the instrument in any case. After completion the rest is skipped, because
// Complete has already started the return, and a second one to the parking place would interfere
// with it.
void WipeCleaner::InstrumentIsLeft() {
    const WipeProfile& p = Profile();
    if (p.switchesAnimator) SetAnimator(false);
    StopSound();
    if (OperationDone) return;
    if (p.stopsRoutines) StopRoutinesAndBlink();
    PutDefaultSpriteBack();
    ReturnToParking();
}

// Called at the end of the return that Complete starts. Routines and sprite are put in order
// before the instrument leaves.
void WipeCleaner::CleanerHasReachedToHand() {
    const WipeProfile& p = Profile();
    if (p.stopsRoutines) StopRoutinesAndBlink();
    if (p.spriteBackWhenReachedHand) PutDefaultSpriteBack();
    Leave();
}

// ---- wiping ----

void WipeCleaner::InstrumentIsBeingDragged() {
    const WipeProfile& p = Profile();
    // Parts() returns a fresh struct, but its pointers lead to the subclass's own lists, so this
    // reference sees the entries that DropEntry erases during the loop.
    auto& spots = *Parts().spots;
    FollowPointerWithTip(p.fingerOffsetY);
    const GameObject* tip = gameObject().child(0);
    for (size_t i = 0; i < spots.size();) {
        GameObject* spot = ObjectOf(spots[i]);
        if (!spot) {
            // A spot that is missing from the content, or gone, has nothing left to wipe.
            DropEntry(i);
            continue;
        }
        // Read before anything else happens to the spot, since both WipeSpot and OutOfRange can
        // start or stop the effect.
        const bool wasPlaying = EffectPlaying(i);
        // Without a tip no spot is in range, so nothing is wiped.
        const bool inRange = tip && ReachesTarget(spot, tip->transform().position(), p.reach);
        if (!inRange) {
            OutOfRange(i, wasPlaying);
            ++i;
            continue;
        }
        const bool removed = WipeSpot(i, wasPlaying);
        // When one spot at a time is wiped, the spots after it are not looked at in this frame,
        // not even to be treated as out of range.
        if (!p.wipesEverySpotInRange) break;
        // The later spots have moved down into the removed one's place.
        if (!removed) ++i;
    }
    if (spots.empty()) Complete();
}

// Does one frame of wiping on spot i and returns true if that removed its entry, which tells the
// caller to keep its index. Sound and pictures come first, so they run even for a spot that has no
// image to fade.
bool WipeCleaner::WipeSpot(size_t i, bool effectWasPlaying) {
    const WipeProfile& p = Profile();
    switch (p.inRangeSound) {
        case WipeProfile::InRangeSound::RestartEveryFrame: PlaySound(); break;
        case WipeProfile::InRangeSound::WithSpotEffect:
            // The effect is started once on entering the range, not again in each frame, which
            // would keep it at its beginning.
            if (!effectWasPlaying) {
                PlaySound();
                if (eng::ParticleSystem* effect = Effect(i)) effect->Play();
            }
            // Covers a sound that has run out while the effect is still playing.
            if (!SoundController::IsPlaying(p.sound)) PlaySound();
            break;
        case WipeProfile::InRangeSound::StartAndLog:
            if (!SoundController::IsPlaying(p.sound)) {
                PlaySound();
                eng::LogInfo("Playing");
            }
            break;
    }
    if (p.cyclesSprites) CycleSprite();
    if (p.switchesAnimator) SetAnimator(true);

    GameObject* spot = ObjectOf((*Parts().spots)[i]);
    // A negative fadingChild selects the spot itself, otherwise the child with that number.
    GameObject* faded = p.fadingChild < 0 ? spot : spot->child(p.fadingChild);
    eng::Image* image = faded ? faded->GetComponent<eng::Image>() : nullptr;
    if (!image) return false;  // nothing to fade: the content lacks the spot's image
    // The step is scaled by the frame time, so the fade takes equally long at any frame rate. At
    // 0.5 per second, ten frames of 0.02 s or five of 0.04 s both take off 0.1.
    const float alpha = image->color.a - p.fadePerSecond * eng::Time::deltaTime();
    // White and Black replace the image's own colour from the first wiped frame; Kept touches the
    // alpha alone.
    switch (p.fadeTint) {
        case WipeProfile::FadeTint::White: image->color = {1, 1, 1, alpha}; break;
        case WipeProfile::FadeTint::Black: image->color = {0, 0, 0, alpha}; break;
        case WipeProfile::FadeTint::Kept: image->color.a = alpha; break;
    }
    // Compared as a limit and not for equality, because the alpha falls in uneven steps and may
    // jump past the exact value.
    if (alpha > kRemovedAtAlpha + kRemovalMargin) return false;
    RemoveSpot(i);
    return true;
}

void WipeCleaner::RemoveSpot(size_t i) {
    const WipeProfile& p = Profile();
    // The two branches differ only in whether the small cue starts before or after the wiping
    // sound is stopped.
    if (p.smallCueBeforeStop) {
        Cue(&SoundController::PlaySmallTaskDoneSound);
        StopSound();
    } else {
        StopSound();
        Cue(&SoundController::PlaySmallTaskDoneSound);
    }
    if (p.switchesAnimator) SetAnimator(false);
    // The object is fetched while the entry still exists. DropEntry comes last, since after it
    // index i means the next spot or none.
    GameObject* spot = ObjectOf((*Parts().spots)[i]);
    PlayCompletionBurst(spot);
    // The spot is hidden, not destroyed; only its hint copy is destroyed, in DropEntry.
    spot->SetActive(false);
    // OnHintClick reaches only listed spots, so a pulse still running here has to be ended before
    // the entry goes.
    if (p.hint == WipeProfile::Hint::Pulse) StopHintPulse(spot);
    DropEntry(i);
}

// Takes spot i out of the lists: its effect (not stopped) and its copy (destroyed) go with it.
void WipeCleaner::DropEntry(size_t i) {
    WipeParts parts = Parts();
    // The same index is erased from each list, so the later entries move down together and stay
    // paired.
    EraseAt(parts.spots, i);
    EraseAt(parts.effects, i);
    if (parts.copies && i < parts.copies->size()) {
        // The handle may be empty, either from a placeholder made in OnStart or because the copy
        // is already gone.
        if (GameObject* copy = (*parts.copies)[i].Get()) eng::World::Destroy(copy);
        EraseAt(parts.copies, i);
    }
}

void WipeCleaner::OutOfRange(size_t i, bool effectWasPlaying) {
    switch (Profile().outOfRange) {
        case WipeProfile::OutOfRange::SpriteAndSound:
            PutDefaultSpriteBack();
            StopSound();
            break;
        case WipeProfile::OutOfRange::SpotEffectSoundAnimator:
            // Only the spot whose effect was playing may stop the shared sound and animator.
            // Otherwise a spot far away would cut them off while another is being wiped.
            if (!effectWasPlaying) break;
            StopSound();
            if (eng::ParticleSystem* effect = Effect(i)) effect->Stop();
            SetAnimator(false);
            break;
        case WipeProfile::OutOfRange::Sound: StopSound(); break;
    }
}

void WipeCleaner::Complete() {
    // The event is raised once: the instrument is no longer draggable from here on, and should a
    // dragged frame come all the same, the task is not reported again.
    if (OperationDone) return;
    const WipeProfile& p = Profile();
    // The wiping sound ends before the completion cue begins.
    StopSound();
    if (p.taskCueOnCompletion) Cue(&SoundController::PlayTaskDoneSound);
    RaiseCompletion();
    TakeOutOfHand();
    PutDefaultSpriteBack();
    // The method is passed by name, so this text must match the name registered at the end.
    ReturnThenLeave("CleanerHasReachedToHand");
}

// ---- hints ----

void WipeCleaner::OnHintClick(std::string HintType) {
    const WipeProfile& p = Profile();
    if (HintType != p.hintType || OperationDone) return;
    WipeParts parts = Parts();
    if (p.hint == WipeProfile::Hint::Pulse) {
        // The pulse works on the spots themselves and needs no copies. A missing spot is passed on
        // as null.
        for (const auto& spot : *parts.spots) RestartHintPulse(ObjectOf(spot), HintPulseLook::SwellAndGlow);
        return;
    }
    // Unlike a pulse, a blink under way is left to finish, so two routines never colour the same
    // copies in turn. A subclass without a handle gets no blink.
    if (!parts.hintCoroutine || BlinkRunning()) return;
    *parts.hintCoroutine = StartRoutine(HintDuration());
}

// Lasts kBlinks times two halves of kBlinkHalf seconds. The copies are looked up afresh at each
// change, so a spot wiped away between two changes simply drops out of the blink.
eng::Routine WipeCleaner::HintDuration() {
    const WipeProfile& p = Profile();
    for (int n = 0; n < kBlinks; ++n) {
        SetCopies(p.blinkOn);
        co_await eng::Seconds(kBlinkHalf);
        SetCopies(p.blinkOff);
        co_await eng::Seconds(kBlinkHalf);
    }
    SetCopies(p.blinkFinal);
    // An empty handle tells OnDisable and StopRoutinesAndBlink that there is no blink left to tidy
    // up after.
    if (eng::RoutineHandle* h = Parts().hintCoroutine) *h = {};
}

bool WipeCleaner::BlinkRunning() {
    eng::RoutineHandle* h = Parts().hintCoroutine;
    // A handle alone is not proof of a running blink, so the routine system is asked as well.
    return h && *h && eng::Routines::IsRunning(*h);
}

// Stopping every routine also ends a blink under way. Its copies are hidden and its handle freed,
// so the hint can be asked for again and no copy stays half lit over its spot.
void WipeCleaner::StopRoutinesAndBlink() {
    // This ends the instrument's other routines too, so it is reached only for profiles that set
    // stopsRoutines.
    StopAllRoutines();
    eng::RoutineHandle* h = Parts().hintCoroutine;
    if (!h || !*h) return;
    *h = {};
    SetCopies(Profile().blinkFinal);
}

// Colours the copies that still exist and ties their glow to the alpha: a blinkOn with alpha 1
// shows it, a blinkOff with alpha 0 hides it.
void WipeCleaner::SetCopies(eng::Color colour) {
    WipeParts parts = Parts();
    if (!parts.copies) return;
    // The glow goes on and off with the copies, so a blink shows around dirt that a copy of its own
    // colour would not change.
    for (const auto& copy : *parts.copies)
        if (GameObject* go = copy.Get()) {
            if (auto* image = go->GetComponent<eng::Image>()) image->color = colour;
            ShowHintGlow(go, colour.a > 0);
        }
}

// ---- small pieces ----

eng::ParticleSystem* WipeCleaner::Effect(size_t i) {
    auto* effects = Parts().effects;
    // The effects list may be absent or shorter than the spots; both give null, which callers
    // treat as no effect.
    return effects && i < effects->size() ? (*effects)[i].Get() : nullptr;
}

bool WipeCleaner::EffectPlaying(size_t i) {
    eng::ParticleSystem* effect = Effect(i);
    return effect && effect->isPlaying();
}

eng::Image* WipeCleaner::InstrumentImage() const { return gameObject().GetComponent<eng::Image>(); }

void WipeCleaner::PutDefaultSpriteBack() {
    WipeParts parts = Parts();
    // Without a place for the sprite nothing was recorded in OnStart, so the image is left alone.
    if (!parts.defaultSprite) return;
    if (eng::Image* image = InstrumentImage()) image->sprite = *parts.defaultSprite;
}

void WipeCleaner::CycleSprite() {
    WipeParts parts = Parts();
    if (!parts.animatedSprites || parts.animatedSprites->empty() || !parts.animatedSpriteCounter) return;
    // The step follows the global frame count and not the start of the wipe, so the first picture
    // may show for less than its full number of frames.
    if (eng::Time::frameCount() % kFramesPerSprite == 0) ++*parts.animatedSpriteCounter;
    const auto& sprites = *parts.animatedSprites;
    const size_t n = sprites.size();
    // The counter keeps growing and the remainder wraps it: with 3 pictures, a counter of 7 shows
    // picture 1.
    const size_t at = static_cast<size_t>(*parts.animatedSpriteCounter) % n;
    if (eng::Image* image = InstrumentImage()) image->sprite = sprites[at];
}

void WipeCleaner::SetAnimator(bool on) {
    if (auto* animator = gameObject().GetComponent<eng::Animator>()) animator->SetEnabled(on);
}

void WipeCleaner::PlaySound() { SoundController::Play(Profile().sound); }

void WipeCleaner::StopSound() { SoundController::Stop(Profile().sound); }

// ---- content ----

void RequireWipeContent(eng::Component& c, std::vector<std::string>& problems) {
    auto& cleaner = static_cast<WipeCleaner&>(c);
    const WipeProfile& p = cleaner.Profile();
    RequireHandedContent(cleaner, cleaner.CleanerDummy, "CleanerDummy", true, problems);
    const auto& spots = cleaner.Spots();
    for (size_t i = 0; i < spots.size(); ++i) {
        const std::string which = "spot " + std::to_string(i);
        GameObject* spot = ObjectOf(spots[i]);
        if (!spot) {
            problems.push_back(which + " is missing");
            continue;
        }
        if (!TargetSize(spot)) problems.push_back(which + " needs its two size markers as child 0 and child 1");
        // Picks the fading object by the same rule as WipeSpot, so the check looks at the very
        // image that the wiping will need.
        GameObject* faded = p.fadingChild < 0 ? spot : spot->child(p.fadingChild);
        if (!faded || !faded->GetComponent<eng::Image>()) {
            problems.push_back(p.fadingChild < 0
                                   ? which + " needs an image to fade"
                                   : which + " needs its water image as child " + std::to_string(p.fadingChild));
        }
    }
}

namespace {
const bool registered = [] {
    // The method names given here are the ones looked for by text, such as the one Complete hands
    // to ReturnThenLeave.
    eng::Registry::Declare<WipeCleaner>("WipeCleaner")
        .Base<HandedInstrument>()
        .Field("CleanerDummy", &WipeCleaner::CleanerDummy)
        .Method("InstrumentChangeEventReciever", &WipeCleaner::InstrumentChangeEventReciever)
        .Method("OnHintClick", &WipeCleaner::OnHintClick)
        .Method("CleanerHasReachedToHand", &WipeCleaner::CleanerHasReachedToHand)
        .Requires(RequireCompletionBursts)
        .Requires(RequireWipeContent);
    return true;
}();
}  // namespace

}  // namespace game
