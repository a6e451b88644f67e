// The washroom-selection screen (SelectionScene) over the fixture scene "WashroomSelection": covers
// and clean pictures from the progress, the pulse of the next washroom, the background drift, and
// the rating prompt.
#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/platform/preferences.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/shell/global_values.h"
#include "game/shell/selection_scene.h"
#include "tests/game/shell/menu_test_support.h"

namespace {

using game::GlobalValues;
using menutest::kStep;

// Opens the app into the main menu once per test and then enters the selection screen by direct
// loads, so no loading screen delays or covers what is measured. Progress must be set before
// Visit, because the screen takes it over when it starts.
class Selection : public menutest::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        OpenApp();
        ASSERT_TRUE(WaitForScene("MainMenu"));
        trace.clear();
    }
    // One visit: the screen is loaded directly, as the decoration scenes do, and starts.
    void Visit() {
        ASSERT_TRUE(eng::SceneManager::LoadScene("WashroomSelection"));
        Step(2);
        ASSERT_EQ(eng::SceneManager::activeSceneName(), "WashroomSelection");
        // Every field and binding of the fixture scene is known, and it holds what its components need.
        for (auto& line : logged) ADD_FAILURE() << line;
        // Emptied after reporting, so a line logged in one visit is not reported again by the next
        // visit of the same test.
        logged.clear();
        for (auto& problem : SceneContentProblems()) ADD_FAILURE() << problem;
    }
    // Takes an index from 0 while the objects are numbered from 1: Washroom(0) is the path to
    // "Washroom1".
    static std::string Washroom(int i) { return "Canvas/Washrooms/Washroom" + std::to_string(i + 1); }
    static bool Active(const std::string& path) { return Find(path)->activeSelf(); }
    static float Alpha(const std::string& path) { return Find(path)->GetComponent<eng::Graphic>()->color.a; }
    static std::string SpriteOf(int i) {
        auto& sprite = Find(Washroom(i))->GetComponent<eng::Image>()->sprite;
        return sprite ? sprite->assetPath : "";
    }
    // Reads x alone and lets it stand for the whole scale of the element.
    static float Scale(const std::string& path) { return Find(path)->transform().localScale().x; }
};

TEST_F(Selection, CoversAndCleanPicturesFollowTheProgress) {
    struct Case {
        const char* what;
        int next;
        bool allCleaned;
    };
    const Case cases[] = {{"a fresh start", 0, false}, {"two washrooms cleaned", 2, false},
                          {"every washroom cleaned", 3, true}};
    for (const Case& c : cases) {
        GlobalValues::cleanablewashroom = c.next;
        GlobalValues::allWashroomCleaned = c.allCleaned;
        Visit();
        for (int i = 0; i < 4; ++i) {
            // With next = 2, washrooms 0 and 1 are clean and open, 2 is dirty but open, and 3 is
            // dirty and locked. The flag is needed for the last case: next = 3 alone would still
            // leave washroom 3 uncleaned.
            const bool cleaned = c.allCleaned || i < c.next;
            const bool playable = c.allCleaned || i <= c.next;
            EXPECT_EQ(Active(Washroom(i) + "/Lock"), !playable) << c.what << ", washroom " << i;
            EXPECT_EQ(Active(Washroom(i) + "/Highlight"), !cleaned) << c.what << ", washroom " << i;
            EXPECT_EQ(SpriteOf(i), cleaned ? "art/clean" + std::to_string(i + 1) : "art/dirty") << c.what << ", washroom " << i;
        }
        // Only washroom n pulses; every other highlight keeps the colour of the scene.
        std::vector<float> lowest(4, 2), highest(4, -1);
        // Lasts 2.5 s, longer than one pulse of two seconds, so both the lowest and the highest
        // alpha are met wherever the pulse begins. The starting values 2 and -1 lie outside the
        // alpha range, so the first sample replaces them.
        for (int frame = 0; frame < 150; ++frame) {
            Step();
            for (int i = 0; i < 4; ++i) {
                lowest[i] = std::min(lowest[i], Alpha(Washroom(i) + "/Highlight"));
                highest[i] = std::max(highest[i], Alpha(Washroom(i) + "/Highlight"));
            }
        }
        for (int i = 0; i < 4; ++i) {
            const bool pulsing = !c.allCleaned && i == c.next;
            // A pulse swings by 0.5 and a still highlight by 0, so 0.4 tells them apart without
            // needing a sample exactly on a turning point.
            EXPECT_EQ(highest[i] - lowest[i] > 0.4f, pulsing) << c.what << ", washroom " << i;
            if (!pulsing) {
                EXPECT_EQ(highest[i], 0.5f) << c.what << ", washroom " << i;
            }
        }
    }
}

TEST_F(Selection, TheNextWashroomPulsesBetweenHalfAndFullAlphaAboutEveryTwoSeconds) {
    Visit();
    const std::string cover = Washroom(0) + "/Highlight";
    std::vector<std::pair<double, float>> samples;
    for (int frame = 0; frame < 5 * 60; ++frame) {
        Step();
        samples.emplace_back(eng::Time::time(), Alpha(cover));
    }
    // Turning points: alpha 1 is reached after one second of rising, 0.5 one second later.
    std::vector<double> tops, bottoms;
    // Begins at 1 and stops one short of the end, as each sample is compared with both neighbours.
    for (size_t k = 1; k + 1 < samples.size(); ++k) {
        const float a = samples[k].second, before = samples[k - 1].second, after = samples[k + 1].second;
        EXPECT_GE(a, 0.5f - 1e-4f);
        EXPECT_LE(a, 1.0f);
        // One side allows equality and the other does not, so two equal samples at a peak count as
        // one turning point instead of two or none.
        if (a >= before && a > after) tops.push_back(samples[k].first);
        if (a <= before && a < after) bottoms.push_back(samples[k].first);
        // At about 60 steps a second this allows 0.5/60, roughly 0.0083, per frame. A jump back
        // from 1 to 0.5 instead of a fall would break it.
        EXPECT_LE(std::abs(after - a), 0.5f * kStep + 1e-4f) << "0.5 per second, every frame";
        EXPECT_NE(after, a) << "it never rests";
    }
    ASSERT_GE(tops.size(), 2u);
    ASSERT_GE(bottoms.size(), 2u);
    EXPECT_NEAR(tops[1] - tops[0], 2.0, 3 * kStep);
    // Relies on the pulse setting out upwards from 0.5: the first turning point is then a top, and
    // the first bottom follows it one second later.
    EXPECT_NEAR(bottoms[0] - tops[0], 1.0, 2 * kStep);
}

TEST_F(Selection, TappingALockedWashroomLoadsNothingAndThePlayableOneLoadsItsStage) {
    GlobalValues::cleanablewashroom = 1;
    Visit();
    trace.clear();
    Tap(Washroom(2));
    // A load through the changer starts only after a cover phase of about a second, so the wait
    // must be longer than that for an empty list to mean anything.
    Step(120);
    EXPECT_TRUE(LoadStarts().empty()) << "the lock cover swallows the tap";
    Tap(Washroom(1));
    ASSERT_TRUE(WaitForScene("Washroom2CleanUp"));
    ASSERT_EQ(LoadStarts().size(), 1u);
    EXPECT_EQ(LoadStarts()[0].value("via", ""), "changer");
}

TEST_F(Selection, DecorativeElementsDriftToTheirFarEndAndBreathe) {
    Visit();
    // Sampled over 12 s: each moving part's x comes to its far end after 4.5 to 5.5 s, and its
    // scale reaches 1.2 after 8 to 10 s; both keep going.
    struct Track {
        eng::GameObject* moving;
        float from, to;
        // Starts so large that the first sample is taken, just as largest starts at 0. The two
        // times stay -1 until then.
        float nearest = 1e9f, largest = 0;
        double reachedAt = -1, grownAt = -1;
    };
    std::vector<Track> tracks;
    for (const char* element : {"Canvas/Bubbles", "Canvas/Clouds"}) {
        eng::GameObject* moving = Find(std::string(element) + "/Moving");
        tracks.push_back({moving, moving->transform().position().x,
                          Find(std::string(element) + "/FarEnd")->transform().position().x});
    }
    const double start = eng::Time::time();
    for (int frame = 0; frame < 12 * 60; ++frame) {
        Step();
        for (Track& t : tracks) {
            const float x = t.moving->transform().position().x;
            const float s = t.moving->transform().localScale().x;
            // Only a strictly closer position is stored, so reachedAt keeps the time of the first
            // closest approach and is not moved by later samples at the same distance.
            if (std::abs(x - t.to) < t.nearest) {
                t.nearest = std::abs(x - t.to);
                t.reachedAt = eng::Time::time() - start;
            }
            if (s > t.largest) {
                t.largest = s;
                t.grownAt = eng::Time::time() - start;
            }
        }
    }
    for (const Track& t : tracks) {
        const std::string name = t.moving->parent()->name;
        EXPECT_LT(t.nearest, std::abs(t.to - t.from) * 0.01f) << name;
        // Times are read once per frame, so the window gets one step of slack before it and two
        // after it.
        EXPECT_GE(t.reachedAt, 4.5 - kStep) << name;
        EXPECT_LE(t.reachedAt, 5.5 + 2 * kStep) << name;
        EXPECT_NEAR(t.largest, 1.2f, 0.005f) << name;
        EXPECT_GE(t.grownAt, 8.0 - kStep) << name;
        EXPECT_LE(t.grownAt, 10.0 + 2 * kStep) << name;
        EXPECT_TRUE(eng::Tweens::IsTweening(t.moving)) << name;
    }
}

// The prompt and what it shows while it opens.
class RatingPrompt : public Selection {
protected:
    // Counts as a visit of its own, so each call moves the prompt's rhythm on by one. Six steps,
    // about 0.1 s, are enough for the panel's scale to have left 0 if it opens.
    bool Opens() {
        Visit();
        Step(6);
        return Scale("Canvas/RatePanel") > 0;
    }
    // About 1.25 s, past the one second the panel needs to spring open. The last star only begins
    // to grow around then.
    static void WaitOpened() { Step(75); }
};

TEST_F(RatingPrompt, OpensOnEverySecondVisitOfARun) {
    // Visits 2, 4 and 6 open the prompt. The player never answers, and the counter keeps running
    // all the same.
    for (int visit = 1; visit <= 6; ++visit) EXPECT_EQ(Opens(), visit % 2 == 0) << "visit " << visit;
    EXPECT_EQ(GlobalValues::rateCounter, 6);
    EXPECT_FALSE(eng::Preferences::HasKey("Rated")) << "saying nothing writes nothing";
    // A new run counts from the start again.
    Restart();
    // The count of visits starts over with the run, so the first visit after it stays quiet
    // although the sixth before it had opened.
    OpenApp();
    ASSERT_TRUE(WaitForScene("MainMenu"));
    EXPECT_FALSE(Opens());
    EXPECT_TRUE(Opens());
}

TEST_F(RatingPrompt, OpeningSpringsTheBackdropDimsAndTheStarsFollowOneAnother) {
    Visit();
    Visit();
    float largest = 0;
    double openedAt = -1;
    const double start = eng::Time::time();
    // Per star, when it first showed and when it reached its full size.
    std::vector<double> starShown(3, -1), starFull(3, -1);
    float starLargest = 0;
    // Runs for 2.5 s: the panel takes 1 s, the last star is full 0.25 + 0.3 s later, and the
    // backdrop needs 0.7 s, so everything has settled at about 1.7 s.
    for (int frame = 0; frame < 150; ++frame) {
        Step();
        const double t = eng::Time::time() - start;
        const float s = Scale("Canvas/RatePanel");
        largest = std::max(largest, s);
        // The spring passes through 1 on its way to overshooting, so a scale of exactly 1 in the
        // first half second is not taken for the end of the opening.
        if (openedAt < 0 && s == 1 && frame > 30) openedAt = t;
        if (openedAt < 0) {
            EXPECT_EQ(Alpha("Canvas/RatePanel"), 0.0f) << "no dimming before it has opened";
        }
        for (int k = 0; k < 3; ++k) {
            const float star = Scale("Canvas/RatePanel/Box/Stars/Star" + std::to_string(k + 1));
            starLargest = std::max(starLargest, star);
            if (starShown[k] < 0 && star > 0) starShown[k] = t;
            // The same guard for a star: it overshoots as well, and only a 1 seen more than 0.25 s
            // after it first showed counts as its final size.
            if (starFull[k] < 0 && star == 1 && starShown[k] > 0 && t - starShown[k] > 0.25) starFull[k] = t;
        }
    }
    EXPECT_GT(largest, 1.05f) << "the spring overshoots";
    EXPECT_NEAR(openedAt, 1.0, 3 * kStep);
    for (int k = 0; k < 3; ++k) {
        // The stars start 0.125 s apart, so they are expected 0, 0.125 and 0.25 s after the panel
        // has opened.
        EXPECT_NEAR(starShown[k] - openedAt, 0.125 * k, 2 * kStep) << "star " << k;
        EXPECT_NEAR(starFull[k] - starShown[k], 0.3, 2 * kStep) << "star " << k;
    }
    EXPECT_GT(starLargest, 1.05f);
    const eng::Color backdrop = Find("Canvas/RatePanel")->GetComponent<eng::Graphic>()->color;
    EXPECT_EQ(backdrop.r, 0.5f);
    EXPECT_EQ(backdrop.g, 0.5f);
    EXPECT_NEAR(backdrop.a, 0.7f, kStep + 1e-4f) << "dimmed up to 0.7 in about 0.7 s";
}

TEST_F(RatingPrompt, NoPlaysTheClickAndClosesWithoutRemembering) {
    Visit();
    Visit();
    WaitOpened();
    Tap("Canvas/RatePanel/Box/No");
    EXPECT_EQ(SoundRecords("ClickSound", "play"), 1);
    // Checked without a further step, so the dimming must be gone as soon as the tap is handled,
    // while the panel gets half a second to shrink.
    EXPECT_EQ(Alpha("Canvas/RatePanel"), 0.0f);
    Step(30);
    EXPECT_EQ(Scale("Canvas/RatePanel"), 0.0f);
    EXPECT_TRUE(links().opened().empty());
    EXPECT_FALSE(eng::Preferences::HasKey("Rated"));
    // This is the third visit, which is not due to ask. Opens() then makes the fourth.
    Visit();
    EXPECT_TRUE(Opens()) << "the fourth visit asks again";
}

TEST_F(RatingPrompt, NoWhileItStillOpensKeepsItClosed) {
    Visit();
    Visit();
    Step(18);  // 0.3 s into the opening: the buttons are already within reach
    ASSERT_GT(Scale("Canvas/RatePanel"), 0.5f);
    Tap("Canvas/RatePanel/Box/No");
    // Long enough for the interrupted opening to have ended. If No left it running, the panel
    // would be back at full size and the stars would have started.
    Step(120);
    EXPECT_EQ(Scale("Canvas/RatePanel"), 0.0f);
    EXPECT_EQ(Alpha("Canvas/RatePanel"), 0.0f);
    EXPECT_EQ(Scale("Canvas/RatePanel/Box/Stars/Star1"), 0.0f) << "the opening did not finish";
}

TEST_F(RatingPrompt, YesOpensTheStoreAndThePromptNeverOpensAgainAlsoInLaterRuns) {
    Visit();
    Visit();
    WaitOpened();
    Tap("Canvas/RatePanel/Box/Yes");
    EXPECT_EQ(links().opened(), std::vector<std::string>{"https://store.example.org/apps/washroom"});
    EXPECT_EQ(eng::Preferences::GetInt("Rated"), 1);
    EXPECT_EQ(SoundRecords("ClickSound", "play"), 1) << "and closes as no does";
    Step(30);
    EXPECT_EQ(Scale("Canvas/RatePanel"), 0.0f);
    // Visits 4 and 6 carry the test, as the prompt would have been due on them. The odd ones would
    // stay quiet anyway.
    for (int visit = 3; visit <= 6; ++visit) EXPECT_FALSE(Opens()) << "visit " << visit;

    // The app is started again with the same data folder.
    Restart();
    OpenApp();
    ASSERT_TRUE(WaitForScene("MainMenu"));
    // The visit counter is new in this run, so visits 2 and 4 would ask again if the saved "Rated"
    // were not read.
    for (int visit = 1; visit <= 4; ++visit) EXPECT_FALSE(Opens()) << "later run, visit " << visit;
}

TEST_F(Selection, ATapOnALockedWashroomWobblesItsLockAndPlaysTheLockedCueWithoutAChange) {
    GlobalValues::cleanablewashroom = 1;
    Visit();
    auto* scene = Find("Controller")->GetComponent<game::SelectionScene>();
    eng::GameObject* lock = Find(Washroom(2) + "/Lock");
    auto* button = lock->GetComponent<eng::Button>();
    // Built by hand in place of what the fixture's lock has: a tap calls OnLockedWashroom by name
    // on the controller and passes the lock as the object to wobble.
    eng::ButtonBinding wobble;
    wobble.target = Find("Controller");
    wobble.component = "SelectionScene";
    wobble.method = "OnLockedWashroom";
    wobble.kind = eng::ArgKind::Object;
    wobble.objectArg = lock;
    button->onClick = {wobble};
    button->interactable = true;
    auto* cue = eng::World::Create("LockedCue")->AddComponent<eng::AudioSource>();
    cue->clip = eng::AudioClip::Make(0.3f, "locked");
    scene->lockedCue = cue;
    EXPECT_TRUE(ContentProblems(*scene).empty()) << "a lock cover that only wobbles passes the checker";
    trace.clear();

    Tap(Washroom(2));
    EXPECT_TRUE(cue->isPlaying());
    float widest = 0;
    for (int f = 0; f < 40; ++f) {
        Step();
        float z = lock->transform().localEulerAngles().z;
        // Euler angles may come back as 0 to 360, so a lean of -8 degrees can read as 352. Without
        // this step the tiniest lean to that side would count as a huge wobble.
        if (z > 180) z -= 360;
        widest = std::max(widest, std::fabs(z));
    }
    EXPECT_GT(widest, 8.0f) << "the lock wobbles so a child sees it";
    Step(30);
    // The remainder brings 359.99 to -0.01, so an angle just below a full turn counts as square
    // too.
    EXPECT_NEAR(std::fabs(std::remainder(lock->transform().localEulerAngles().z, 360.0f)), 0, 0.01f) << "and ends square";
    // With the 70 steps before it this makes more than two seconds since the tap, longer than a
    // cover phase, so a change set off by it would have written its load_start.
    Step(60);
    EXPECT_TRUE(LoadStarts().empty()) << "no scene changes";
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "WashroomSelection");
}

TEST_F(Selection, TheContentCheckerFindsALockCoverThatWouldLetATapThrough) {
    Visit();
    auto* scene = Find("Controller")->GetComponent<game::SelectionScene>();
    Find(Washroom(3) + "/Lock")->GetComponent<eng::Button>()->interactable = true;
    // Without it a touch passes through the cover and reaches whatever lies beneath. Washroom 4
    // gets the other kind of damage: a lock button that reacts to taps.
    Find(Washroom(1) + "/Lock")->GetComponent<eng::Graphic>()->raycastTarget = false;
    auto problems = ContentProblems(*scene);
    ASSERT_EQ(problems.size(), 2u);
    // The problems come in washroom order, not in the order in which the damage was done above.
    // The message counts from 0 and adds the object's name, which counts from 1.
    EXPECT_NE(problems[0].find("washroom 1 (Washroom2): its lock cover needs"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("washroom 3 (Washroom4)"), std::string::npos) << problems[1];
}

// Does not open the app, so the selection component runs on objects that the test builds by hand.
class BareSelection : public menutest::MenuTest {};

TEST_F(BareSelection, SkipsWhatIsMissing) {
    // Washroom buttons without covers or images, more progress than buttons, an empty element and
    // one without children, no prompt, and no sound controller.
    eng::GameObject* washrooms = eng::World::Create("Washrooms");
    for (int i = 0; i < 3; ++i) eng::World::Create("Washroom" + std::to_string(i), washrooms);
    eng::GameObject* lonely = eng::World::Create("Lonely");
    auto* c = eng::World::Create("Controller")->AddComponent<game::SelectionScene>();
    c->washroomParent = &washrooms->transform();
    c->selectionObjects = {nullptr, &lonely->transform()};
    GlobalValues::cleanablewashroom = 5;
    // Makes this start the second visit, so the prompt is due although there is no panel to open.
    GlobalValues::rateCounter = 1;
    Step(60);
    // Called directly because there are no buttons to tap. Yes must still save "Rated" without a
    // panel to close or a click to play.
    c->StarsAnimation();
    c->NotGoingToRate();
    c->YesGoingToRate();
    Step(60);
    EXPECT_EQ(GlobalValues::rateCounter, 2);
    EXPECT_EQ(eng::Preferences::GetInt("Rated"), 1);
    EXPECT_TRUE(logged.empty()) << logged.front();
}

}  // namespace
