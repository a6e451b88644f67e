/*
 * Drives the event system with scripted presses, moves and releases, and checks which object
 * becomes selected, which selectable is held as pressed, and whether the bound handler ran. Every
 * test starts from the menu built after the base set-up; the table-driven tests start a new run
 * and rebuild it for each case, because the cases alter the scene. The pointer helpers step frames
 * themselves, so an expectation placed after one reads the state that those frames left. Clicks
 * are counted through Recorder's static call list, which has to be emptied whenever a case starts
 * over.
 */
#include "tests/engine/ui/ui_fixture.h"

namespace eng {

namespace {

// A menu on an overlay canvas: "Play" in the middle bound to Menu's Recorder, "Other" at the
// lower left, a plain "Picture" at the upper right.
class EventSystemTest : public UiTest {
public:
    void SetUp() override {
        // The base set-up has to come first: it starts the run and sets the 1920 x 1080 screen on
        // which the menu is laid out.
        UiTest::SetUp();
        BuildMenu();
    }
    // Overwrites the pointers below with a newly built menu. The table tests call it after each
    // FrameLoop::StartRun, so that play and other point at objects of the current run.
    void BuildMenu() {
        canvas = MakeCanvas("Canvas");
        GameObject* root = &canvas->gameObject();
        menu = World::Create("Menu", root, true);
        menu->AddComponent<Recorder>();
        play = MakeButton("Play", root, {}, {300, 200});
        // Handlers are bound by name, so these strings must match the names under which the
        // fixture registers Recorder and its methods. Other gets no handler, which is why tapping
        // it adds nothing to the click count.
        play->onClick.push_back({.target = menu, .component = "Recorder", .method = "OnPlay"});
        other = MakeButton("Other", root, {-700, -400}, {200, 100});
        picture = MakeImage("Picture", root, {700, 400}, {200, 100});
        Step();
    }
    int Clicks() const { return static_cast<int>(Recorder::calls.size()); }

    Canvas* canvas = nullptr;
    GameObject* menu = nullptr;
    Button* play = nullptr;
    Button* other = nullptr;
    Image* picture = nullptr;
    // Screen points with y growing upwards, one canvas unit to a pixel: Other sits at (-700, -400)
    // from the centre, so it is hit at 960 - 700 = 260 and 540 - 400 = 140. emptyPoint lies
    // outside all three elements; Picture, for one, spans y 890 to 990.
    const Vec2 centre{960, 540};
    const Vec2 otherPoint{260, 140};
    const Vec2 picturePoint{1660, 940};
    const Vec2 emptyPoint{1700, 100};
};

// Anchors on the parent's opposite corners with a zero size delta make the rectangle equal to the
// parent's, whatever its size. It becomes the last child, so it is drawn over the siblings already
// there.
Image* FullScreenImage(const std::string& name, GameObject* parent) {
    GameObject* go = World::Create(name, parent, true);
    RectTransform* rt = go->rectTransform();
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetSizeDelta({0, 0});
    return go->AddComponent<Image>();
}

}  // namespace

TEST_F(EventSystemTest, PressSelectsTheButtonBeforeAnyUpdateOfThatFrameAndReleaseClicksIt) {
    Press(centre);
    EXPECT_EQ(EventSystem::currentSelectedGameObject(), &play->gameObject());
    EXPECT_EQ(EventSystem::pressedSelectable(), play);
    // Press runs a single frame, so the last entry was written in that same frame. If events were
    // handled after the updates, it would still be an empty string.
    EXPECT_EQ(Recorder::selectedInUpdate.back(), "Play") << "seen by OnUpdate in the frame of the press";
    EXPECT_EQ(Clicks(), 0) << "a press alone does not click";
    Release();
    EXPECT_EQ(Recorder::calls, std::vector<std::string>{"Menu:OnPlay()"});
    EXPECT_EQ(EventSystem::pressedSelectable(), nullptr);
    Step(3);
    EXPECT_EQ(EventSystem::currentSelectedGameObject(), &play->gameObject()) << "the selection stays until the next press";
}

TEST_F(EventSystemTest, TheTopmostTargetAndTheFirstSelectableAboveItDecideAPress) {
    struct Case {
        const char* name;
        std::function<void(EventSystemTest&)> arrange;
        Vec2 point;
        bool selectsPlay;
    };
    // Order 0 puts the cover on the menu's own canvas, after the buttons. Any other order gives it
    // a canvas of its own, sorted above (1) or below (-1) the menu's, which keeps the default
    // order.
    auto cover = [](int sortingOrder, bool raycast) {
        // Copies its arguments, because it runs long after cover has returned.
        return [=](EventSystemTest& t) {
            GameObject* parent = &t.canvas->gameObject();
            if (sortingOrder != 0) {
                Canvas* c = t.MakeCanvas("CoverCanvas");
                c->sortingOrder = sortingOrder;
                parent = &c->gameObject();
            }
            FullScreenImage("Cover", parent)->raycastTarget = raycast;
        };
    };
    // The search climbs from the topmost raycast target to the first selectable and stops there. A
    // plain label inside Play therefore selects Play, while a label that is itself a
    // non-interactable button selects nothing, although Play around it is still interactable.
    const Case cases[] = {
        {"an interactable button", [](EventSystemTest&) {}, centre, true},
        {"a button that is not interactable", [](EventSystemTest& t) { t.play->interactable = false; }, centre, false},
        {"a disabled button", [](EventSystemTest& t) { t.play->SetEnabled(false); }, centre, false},
        {"the button's label", [](EventSystemTest& t) { t.MakeImage("Label", &t.play->gameObject(), {}, {100, 50}); }, centre, true},
        {"a label that is a disabled button of its own inside the button",
         [](EventSystemTest& t) { t.MakeButton("Inner", &t.play->gameObject(), {}, {100, 50})->interactable = false; }, centre, false},
        {"a plain image", [](EventSystemTest&) {}, picturePoint, false},
        {"empty space", [](EventSystemTest&) {}, emptyPoint, false},
        {"a full-screen cover above the button", cover(0, true), centre, false},
        {"a full-screen cover that is no raycast target", cover(0, false), centre, true},
        {"a cover on a canvas sorted above", cover(1, true), centre, false},
        {"a cover on a canvas sorted below", cover(-1, true), centre, true},
        {"a cover whose image is disabled",
         [&](EventSystemTest& t) {
             cover(0, true)(t);
             t.canvas->gameObject().Find("Cover")->GetComponent<Image>()->SetEnabled(false);
         },
         centre, true},
        {"a cover whose object is inactive",
         [&](EventSystemTest& t) {
             cover(0, true)(t);
             t.canvas->gameObject().Find("Cover")->SetActive(false);
         },
         centre, true},
        {"a cover on a disabled canvas",
         [&](EventSystemTest& t) {
             cover(1, true)(t);
             // The cover's canvas is a root object, not a child of the menu's canvas, so it is
             // looked up by name among all canvases.
             for (Canvas* c : World::FindAll<Canvas>())
                 if (c->gameObject().name == "CoverCanvas") c->SetEnabled(false);
         },
         centre, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameLoop::StartRun(1);
        Recorder::calls.clear();
        BuildMenu();
        Tap(otherPoint);  // something is selected before
        // With Other selected first, the null expected below shows that the press cleared the
        // selection, not merely that nothing was ever selected.
        ASSERT_EQ(EventSystem::currentSelectedGameObject(), &other->gameObject());
        c.arrange(*this);
        Press(c.point);
        EXPECT_EQ(EventSystem::currentSelectedGameObject(), c.selectsPlay ? &play->gameObject() : nullptr);
        EXPECT_EQ(EventSystem::pressedSelectable(), c.selectsPlay ? play : nullptr);
        Release();
        EXPECT_EQ(Clicks(), c.selectsPlay ? 1 : 0);
    }
}

TEST_F(EventSystemTest, ReleaseClicksOnlyOverTheSameStillInteractableElement) {
    struct Case {
        const char* name;
        std::function<void(EventSystemTest&)> between;
        int clicks;
        bool stillSelected;
    };
    // The drag back ends at (1060, 590), inside Play's 810 to 1110 by 440 to 640, so leaving the
    // button on the way does not cost the click. A lost click does not drop the selection either;
    // among these cases only destruction does.
    const Case cases[] = {
        {"released where pressed", [](EventSystemTest&) {}, 1, true},
        {"dragged off and back", [](EventSystemTest& t) { t.MoveTo(t.emptyPoint); t.MoveTo(t.centre + Vec2{100, 50}); }, 1, true},
        {"released over another button", [](EventSystemTest& t) { t.MoveTo(t.otherPoint); }, 0, true},
        {"released over empty space", [](EventSystemTest& t) { t.MoveTo(t.emptyPoint); }, 0, true},
        {"covered before the release",
         [](EventSystemTest& t) {
             FullScreenImage("Cover", &t.canvas->gameObject());
             t.Step();
         },
         0, true},
        {"made not interactable", [](EventSystemTest& t) { t.play->interactable = false; t.Step(); }, 0, true},
        {"deactivated", [](EventSystemTest& t) { t.play->gameObject().SetActive(false); t.Step(); }, 0, true},
        {"destroyed", [](EventSystemTest& t) { World::Destroy(&t.play->gameObject()); t.Step(); }, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameLoop::StartRun(1);
        Recorder::calls.clear();
        BuildMenu();
        // Taken before the case runs, because play must not be followed once its object is
        // destroyed. Afterwards this address is only compared.
        GameObject* playObject = &play->gameObject();
        Press(centre);
        c.between(*this);
        Release();
        EXPECT_EQ(Clicks(), c.clicks);
        EXPECT_EQ(EventSystem::currentSelectedGameObject(), c.stillSelected ? playObject : nullptr);
        EXPECT_EQ(EventSystem::pressedSelectable(), nullptr);
    }
}

TEST_F(EventSystemTest, SelectionReadsEmptyOnceDestroyedAndAfterAFreshRun) {
    Tap(centre);
    ASSERT_EQ(EventSystem::currentSelectedGameObject(), &play->gameObject());
    World::Destroy(&play->gameObject());
    EXPECT_EQ(EventSystem::currentSelectedGameObject(), &play->gameObject()) << "destruction waits for the end of the frame";
    Step();
    EXPECT_EQ(EventSystem::currentSelectedGameObject(), nullptr);

    // Selection from code accepts an object that has no selectable on it, and null clears it.
    EventSystem::SetSelectedGameObject(menu);
    EXPECT_EQ(EventSystem::currentSelectedGameObject(), menu);
    EventSystem::SetSelectedGameObject(nullptr);
    EXPECT_EQ(EventSystem::currentSelectedGameObject(), nullptr);

    BuildMenu();
    // Left without a release, so that the new run has both a selection and a pressed selectable to
    // forget.
    Press(centre);
    FrameLoop::StartRun(2);
    EXPECT_EQ(EventSystem::currentSelectedGameObject(), nullptr);
    EXPECT_EQ(EventSystem::pressedSelectable(), nullptr);
}

TEST_F(EventSystemTest, ButtonClickFromCodeHonoursInteractable) {
    EXPECT_TRUE(play->Click());
    play->interactable = false;
    EXPECT_FALSE(play->Click());
    play->interactable = true;
    play->gameObject().SetActive(false);
    EXPECT_FALSE(play->Click());
    // One accepted call out of three: a refused Click runs no handler.
    EXPECT_EQ(Clicks(), 1);
}

}  // namespace eng
