/*
 * Shows the washroom progress and runs the rating prompt. OnStart starts the decoration tweens,
 * sets covers and clean pictures from GlobalValues, and counts the visit, which may open the
 * prompt. The prompt is a chain: RatePanel scales the panel up, the finished tween calls
 * StarsAnimation by name, and that starts the backdrop fade and the stars. NotGoingToRate takes it
 * down again, also after a yes. CheckContent reports content that lacks the children this code
 * reaches by index.
 */
#include "game/shell/selection_scene.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/platform/platform.h"
#include "engine/time/clock.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "game/shell/global_values.h"
#include "game/shell/parental_gate.h"
#include "game/shell/settings.h"
#include "game/shell/sound_controller.h"

namespace game {

namespace {

constexpr int kHighlightCover = 0;
constexpr int kLockCover = 1;

void CheckContent(eng::Component& c, std::vector<std::string>& problems) {
    auto& s = static_cast<SelectionScene&>(c);
    if (!s.washroomParent) {
        problems.push_back("washroomParent is missing, so no washroom shows whether it can be played");
    } else {
        eng::GameObject& parent = s.washroomParent->gameObject();
        for (int i = 0; i < parent.childCount(); ++i) {
            eng::GameObject* washroom = parent.child(i);
            const std::string name = "washroom " + std::to_string(i) + " (" + washroom->name + ")";
            if (!washroom->GetComponent<eng::Image>()) problems.push_back(name + " has no image for its clean picture");
            // A sprite list shorter than the row of washrooms is reported per washroom: with 5
            // washrooms and 3 sprites, washrooms 3 and 4 are named.
            if (i >= static_cast<int>(s.washroomSprites.size()) || !s.washroomSprites[i])
                problems.push_back(name + " has no clean picture in washroomSprites");
            eng::GameObject* highlight = washroom->child(kHighlightCover);
            if (!highlight || !highlight->GetComponent<eng::Graphic>())
                problems.push_back(name + " has no highlight cover with an image as child 0");
            eng::GameObject* lock = washroom->child(kLockCover);
            if (!lock) {
                problems.push_back(name + " has no lock cover as child 1");
                continue;
            }
            // A tap on a plain image leads up to the washroom's own button, so the lock cover needs
            // a selectable of its own that cannot be pressed.
            auto* graphic = lock->GetComponent<eng::Graphic>();
            auto* selectable = lock->GetComponent<eng::Selectable>();
            // It may answer the tap itself, but only with the locked wobble.
            bool answersOnlyWithTheWobble = selectable && !selectable->Bindings().empty();
            // One binding to another method makes the flag false for good, and a button without
            // bindings starts out false. An interactable lock button therefore passes only if it
            // has bindings and all of them are OnLockedWashroom.
            if (selectable)
                for (const auto& b : selectable->Bindings())
                    answersOnlyWithTheWobble = answersOnlyWithTheWobble && b.method == "OnLockedWashroom";
            if (!graphic || !graphic->raycastTarget || !selectable ||
                (selectable->interactable && !answersOnlyWithTheWobble))
                problems.push_back(name + ": its lock cover needs a raycast-target image and a button that is not "
                                          "interactable or only wobbles it, or a tap on it loads the locked washroom");
        }
    }
    for (size_t k = 0; k < s.selectionObjects.size(); ++k)
        if (!s.selectionObjects[k] || s.selectionObjects[k]->childCount() < 2)
            problems.push_back("selectionObjects[" + std::to_string(k) + "] needs a moving part (child 0) and a far-end marker (child 1)");
    if (!s.ratePanel) {
        problems.push_back("ratePanel is missing, so the rating prompt never opens");
    } else {
        if (!s.ratePanel->gameObject().GetComponent<eng::Graphic>())
            problems.push_back("ratePanel has no image for the backdrop");
        eng::GameObject* box = s.ratePanel->gameObject().child(0);
        if (!box || !box->child(0)) problems.push_back("ratePanel has no stars at child 0 of its child 0");
    }
}

const bool registered = [] {
    using C = SelectionScene;
    // The strings are the names methods are found by: RatePanel hands "StarsAnimation" to its
    // tween and CheckContent compares with "OnLockedWashroom", so a rename must reach those places
    // too.
    eng::Registry::Declare<C>("SelectionScene")
        .Field("washroomParent", &C::washroomParent)
        .Field("washroomSprites", &C::washroomSprites)
        .Field("selectionObjects", &C::selectionObjects)
        .Field("ratePanel", &C::ratePanel)
        .Field("lockedCue", &C::lockedCue)
        .Method("OnLockedWashroom", &C::OnLockedWashroom)
        .Method("SelcetionAnimation", &C::SelcetionAnimation)
        .Method("WashroomWashable", &C::WashroomWashable)
        .Method("RatePanel", &C::RatePanel)
        .Method("YesGoingToRate", &C::YesGoingToRate)
        .Method("NotGoingToRate", &C::NotGoingToRate)
        .Method("StarsAnimation", &C::StarsAnimation)
        .Requires(CheckContent);
    return true;
}();

void SetChildActive(eng::GameObject* parent, int index, bool active) {
    if (eng::GameObject* child = parent ? parent->child(index) : nullptr) child->SetActive(active);
}

eng::Graphic* GraphicOf(eng::GameObject* go) { return go ? go->GetComponent<eng::Graphic>() : nullptr; }

}  // namespace

void SelectionScene::OnStart() {
    SelcetionAnimation();
    WashroomWashable();
    RatePanel();
}

// Each element draws its own random durations, so the elements drift and breathe out of step with
// each other.
void SelectionScene::SelcetionAnimation() {
    for (auto& element : selectionObjects) {
        if (!element) continue;
        eng::GameObject* moving = element->gameObject().child(0);
        eng::GameObject* farEnd = element->gameObject().child(1);
        if (!moving) continue;
        if (farEnd) {
            eng::Tweens::MoveX(moving, farEnd->transform().position().x, eng::Random::Range(4.5f, 5.5f))
                .SetEase(eng::Ease::Linear)
                .SetLoop(eng::LoopType::PingPong);
        }
        // Outside the marker test on purpose of the layout: an element without a far end stays in
        // place but still breathes.
        eng::Tweens::Scale(moving, eng::Vec3::One() * 1.2f, eng::Random::Range(8.0f, 10.0f))
            .SetEase(eng::Ease::Linear)
            .SetLoop(eng::LoopType::PingPong);
    }
}

// Washrooms before cleanablewashroom are clean, that one is playable, and later ones keep the
// covers the scene gave them. With 5 washrooms and a value of 2, washrooms 0 and 1 lose both
// covers and show clean pictures, 2 loses its lock and pulses, and 3 and 4 stay untouched.
void SelectionScene::WashroomWashable() {
    if (!washroomParent) return;
    eng::GameObject& parent = washroomParent->gameObject();
    const int count = parent.childCount();
    auto showClean = [&](int i) {
        eng::GameObject* washroom = parent.child(i);
        auto* image = washroom->GetComponent<eng::Image>();
        if (image && i < static_cast<int>(washroomSprites.size()) && washroomSprites[i]) image->sprite = washroomSprites[i];
    };
    if (GlobalValues::allWashroomCleaned) {
        for (int i = 0; i < count; ++i) {
            SetChildActive(parent.child(i), kHighlightCover, false);
            SetChildActive(parent.child(i), kLockCover, false);
            showClean(i);
        }
        return;
    }
    const int next = GlobalValues::cleanablewashroom;
    for (int i = 0; i < count && i <= next; ++i) {
        SetChildActive(parent.child(i), kLockCover, false);
        if (i < next) {
            SetChildActive(parent.child(i), kHighlightCover, false);
            showClean(i);
        }
    }
    // The range test must come before child(next) is dereferenced. A value of 5 with 5 washrooms
    // is possible input: the loop has then shown them all clean and nothing is left to pulse.
    if (next >= 0 && next < count)
        if (eng::GameObject* cover = parent.child(next)->child(kHighlightCover)) StartRoutine(Pulse(cover));
}

// Runs without end, so it holds a handle and looks the cover up at each step; once the cover is
// gone, nothing is drawn. At 0.5 per second, the way from 0.5 to 1 takes about a second, and so
// does the way back.
eng::Routine SelectionScene::Pulse(eng::Handle<eng::GameObject> cover) {
    // The step that turns the pulse round overshoots 1 a little; the colour shows at most 1.
    auto show = [&cover](float alpha) {
        if (auto* g = GraphicOf(cover.Get())) g->color = eng::Color(1, 1, 1, std::min(alpha, 1.0f));
    };
    float alpha = 0.5f;
    // Each pass enters both inner loops, because the first ends at 1 or more and the second at 0.5
    // or less. Each of their steps waits for a frame, so this loop cannot spin without giving
    // control back.
    for (;;) {
        while (alpha < 1) {
            co_await eng::EndOfFrame();
            show(alpha);
            alpha += 0.5f * eng::Time::deltaTime();
        }
        while (alpha > 0.5f) {
            co_await eng::EndOfFrame();
            show(alpha);
            alpha -= 0.5f * eng::Time::deltaTime();
        }
    }
}

// The visit is counted before any test, so visits after a yes or without a panel count too. A
// count of 2 can open the prompt, 3 cannot, 4 can again.
void SelectionScene::RatePanel() {
    const int32_t visit = ++GlobalValues::rateCounter.get();
    if (visit % 2 != 0 || PreferenceKeys::Rated.Get() != 0) return;
    if (!ratePanel) return;
    eng::Tweens::Scale(&ratePanel->gameObject(), eng::Vec3::One(), 1.0f)
        .SetEase(eng::Ease::Spring)
        .SetOnComplete(&gameObject(), "StarsAnimation");
}

void SelectionScene::StarsAnimation() {
    if (!ratePanel) return;
    // An earlier fade is stopped first, or two routines would write the backdrop colour in turn.
    // The new handle is what NotGoingToRate later stops.
    StopRoutine(m_backdropFade);
    m_backdropFade = StartRoutine(FadeInBackdrop());
    eng::GameObject* starsParent = ratePanel->gameObject().child(0);
    eng::GameObject* stars = starsParent ? starsParent->child(0) : nullptr;
    if (!stars) return;
    // Star k starts k eighths of a second late: star 0 at once, star 4 after 0.5 s, so a fifth
    // star is done at about 0.8 s.
    for (int k = 0; k < stars->childCount(); ++k) {
        eng::Tweens::Scale(stars->child(k), eng::Vec3::One(), 0.3f)
            .SetDelay(0.125f * static_cast<float>(k))
            .SetEase(eng::Ease::Spring);
    }
}

// The colour is written before alpha grows, so the last value shown stays below 0.7. With frames
// of 0.25 s it shows 0, 0.25 and 0.5, then 0.75 ends the loop.
eng::Routine SelectionScene::FadeInBackdrop() {
    float alpha = 0;
    while (alpha < 0.7f) {
        co_await eng::EndOfFrame();
        if (eng::Graphic* backdrop = ratePanel ? GraphicOf(&ratePanel->gameObject()) : nullptr)
            backdrop->color = eng::Color(0.5f, 0.5f, 0.5f, alpha);
        alpha += eng::Time::deltaTime();
    }
}

void SelectionScene::YesGoingToRate() {
    // Only a grown-up's yes counts: a refused gate leaves the prompt open and "Rated" unset, so
    // the prompt asks again on a later visit.
    eng::Handle<SelectionScene> self(this);
    // The callback holds a handle, not this, so the scene may be gone when the answer comes. The
    // answer is stored either way; only closing the prompt needs the scene.
    ParentalGate::Ask("the store page", [self] {
        if (auto link = Settings::Get(Settings::kStoreLink)) eng::Platform::linkOpener().Open(*link);
        PreferenceKeys::Rated.Set(1);
        if (SelectionScene* scene = self.Get()) scene->NotGoingToRate();
    });
}

void SelectionScene::SoundsPlayedInPlay(std::vector<std::shared_ptr<eng::AudioClip>>& clips) const {
    SoundController::NameClip(lockedCue.Get(), clips);
}

void SelectionScene::OnLockedWashroom(eng::GameObject* lock) {
    if (lockedCue) lockedCue->Play();
    if (!lock) return;
    // Half a second of a shake that dies away, ending square; a second tap starts it again.
    constexpr float kDegrees = 14, kShakes = 3, kTime = 0.5f;
    eng::Tweens::Cancel(lock);
    eng::Handle<eng::GameObject> held = lock;
    // The swing is 14 degrees times what is left of the time: at t = 1/12 the sine peaks and the
    // lock leans about 12.8 degrees, and at t = 1 the factor (1 - t) brings it to 0.
    eng::Tweens::Value(lock, 0.0f, 1.0f, kTime, [held](float t) {
        if (eng::GameObject* go = held.Get())
            go->transform().SetLocalEulerAngles({0, 0, kDegrees * (1 - t) * std::sin(t * kShakes * 2 * eng::kPi)});
    }).SetEase(eng::Ease::Linear);
}

void SelectionScene::NotGoingToRate() {
    SoundController::Play(&SoundController::ClickSound);
    // A prompt closed while it still opens must stay closed: the opening would otherwise finish
    // after the closing and bring it back, and the dimming would darken it again.
    StopRoutine(m_backdropFade);
    if (!ratePanel) return;
    eng::GameObject& panel = ratePanel->gameObject();
    if (eng::Graphic* backdrop = GraphicOf(&panel)) backdrop->color.a = 0;
    // Cancelling has to come before the closing tween is made, since both act on the panel and a
    // later cancel would stop the closing as well.
    eng::Tweens::Cancel(&panel);
    eng::Tweens::Scale(&panel, eng::Vec3::Zero(), 0.5f).SetEase(eng::Ease::Linear);
}

}  // namespace game
