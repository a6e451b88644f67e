/*
 * Checks that the bindings of a button or toggle call the right method on the right object with
 * the right argument, and that a broken binding is logged without stopping the others. Bindings
 * come either from JSON, where targets are paths resolved on loading, or from code that fills the
 * fields with pointers. The calls end in a Recorder, whose static list of texts is shared by all
 * objects, so its order shows the order of calls across objects. Because that list and the
 * fixture's errors accumulate, a test that clicks repeatedly clears them before each step it wants
 * to judge alone.
 */
#include "tests/engine/ui/ui_fixture.h"

namespace eng {

namespace {

// Canvas/Menu holds a Recorder, Canvas/Menu/Helper a DerivedRecorder, and Canvas/Play is a button
// in the middle of the screen whose bindings each test loads.
class ButtonBindings : public UiTest {
public:
    // The hierarchy must exist before Bind runs, because the JSON bindings name their targets by
    // path, such as Canvas/Menu/Helper.
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas("Canvas");
        menu = World::Create("Menu", &canvas->gameObject(), true);
        menu->AddComponent<Recorder>();
        World::Create("Helper", menu, true)->AddComponent<DerivedRecorder>();
        // Centred on the canvas, so on a 1920 x 1080 screen it spans x 810 to 1110 and y 440 to
        // 640, and a tap at 960, 540 hits it.
        play = MakeButton("Play", &canvas->gameObject(), {}, {300, 200});
        Step();
    }
    // Loads the bindings as scene data would and returns the loader's warnings. A new load
    // replaces the earlier list, which lets a test call this repeatedly on the one button.
    std::vector<std::string> Bind(const Json& onClick) { return LoadFields(*play, {{"onClick", onClick}}); }
    // What the content checker would report: every requirement of the button's type and its bases.
    static std::vector<std::string> ContentProblems(Component& c) {
        std::vector<std::string> problems;
        // Requirements are stored per type, not inherited into the derived type's list, so the
        // walk goes up through base until it is null.
        for (const TypeInfo* t = c.Type(); t; t = t->base)
            for (auto& check : t->requirements) check(c, problems);
        return problems;
    }

    Canvas* canvas = nullptr;
    GameObject* menu = nullptr;
    Button* play = nullptr;
};

class ToggleTest : public UiTest {
public:
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas("Canvas");
        World::Create("Menu", &canvas->gameObject(), true)->AddComponent<Recorder>();
        Step();
    }
    // A toggle with a check mark child, at `centre`.
    Toggle* MakeToggle(const std::string& name, Vec2 centre, bool on) {
        Image* box = MakeImage(name, &canvas->gameObject(), centre, {100, 100});
        Image* check = MakeImage("Check", &box->gameObject(), {}, {80, 80});
        auto* t = box->gameObject().AddComponent<Toggle>();
        t->graphic = check;
        // Written straight to the field, so no binding is called and no group is consulted; the
        // state is just where the test starts.
        t->isOn = on;
        t->SetEnabled(false);  // enabling again shows the graphic as the state says
        t->SetEnabled(true);
        return t;
    }
    // Needs a toggle whose graphic is set, as MakeToggle does. The check mark is hidden by
    // disabling its image, not by deactivating the object.
    static bool Shown(Toggle* t) { return t->graphic->enabled(); }

    Canvas* canvas = nullptr;
};

}  // namespace

TEST_F(ButtonBindings, SceneBindingsCallTheirMethodsInOrderWithTheirArguments) {
    // Three entries go beyond a plain call. Helper holds a DerivedRecorder but is bound as
    // "Recorder", so a component matches through its base type. The entry without a component
    // finds one that declares the method. The last gives a string to a method without parameters,
    // which is dropped without a warning.
    auto warnings = Bind(Json::parse(R"([
        {"target": "Canvas/Menu", "component": "Recorder", "method": "OnPlay"},
        {"target": "Canvas/Menu", "component": "Recorder", "method": "OnLoadScene", "string": "Washroom1CleanUp"},
        {"target": "Canvas/Menu", "component": "Recorder", "method": "OnPick", "int": 3},
        {"target": "Canvas/Menu", "component": "Recorder", "method": "OnVolume", "float": 0.5},
        {"target": "Canvas/Menu", "component": "Recorder", "method": "OnTarget", "object": "Canvas/Play"},
        {"target": "Canvas/Menu/Helper", "component": "Recorder", "method": "OnSwitch", "bool": true},
        {"target": "Canvas/Menu", "method": "OnPick", "int": 7, "kind": "Int"},
        {"target": "Canvas/Menu", "component": "Recorder", "method": "OnPlay", "string": "ignored by a method without one"}
    ])"));
    EXPECT_TRUE(warnings.empty());
    Tap({960, 540});
    const std::vector<std::string> expected = {
        "Menu:OnPlay()",          "Menu:OnLoadScene(Washroom1CleanUp)",
        "Menu:OnPick(3)",         "Menu:OnVolume(0.500000)",
        "Menu:OnTarget(Canvas/Play)", "Helper:OnSwitch(true)",
        "Menu:OnPick(7)",         "Menu:OnPlay()"};
    // Compares the whole list, so a missing call, an extra one or a swapped pair fails alike.
    EXPECT_EQ(Recorder::calls, expected);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ButtonBindings, BindingsThatCannotBeCalledAreLoggedAndTheRestStillRun) {
    struct Case {
        const char* name;
        Json binding;
        // Fragments that must all occur in the one logged message; they name the culprit without
        // fixing the full wording.
        std::vector<std::string> logged;
    };
    const Case cases[] = {
        {"an unknown component type", {{"target", "Canvas/Menu"}, {"component", "NoSuchController"}, {"method", "OnPlay"}},
         {"NoSuchController", "Canvas/Play"}},
        {"a type the target lacks", {{"target", "Canvas/Menu"}, {"component", "DerivedRecorder"}, {"method", "OnPlay"}},
         {"DerivedRecorder", "Canvas/Menu"}},
        {"an unknown method", {{"target", "Canvas/Menu"}, {"component", "Recorder"}, {"method", "OnFly"}},
         {"OnFly", "Recorder"}},
        {"no component declaring the method", {{"target", "Canvas/Menu"}, {"method", "OnFly"}}, {"OnFly", "Canvas/Menu"}},
        {"no target", {{"component", "Recorder"}, {"method", "OnPlay"}}, {"no target"}},
        {"a target path that names nothing", {{"target", "Canvas/Nowhere"}, {"component", "Recorder"}, {"method", "OnPlay"}},
         {"no target"}},
        {"an argument the method does not take",
         {{"target", "Canvas/Menu"}, {"component", "Recorder"}, {"method", "OnLoadScene"}, {"kind", "Int"}, {"int", 4}},
         {"OnLoadScene", "an int", "a string"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before Bind rather than before the tap, so a message logged on loading would
        // count towards the single one expected too.
        errors.clear();
        Recorder::calls.clear();
        // The broken binding comes first and a working one second. The recorded OnPlay therefore
        // proves that the click carried on past the failure.
        Bind(Json::array({c.binding, {{"target", "Canvas/Menu"}, {"component", "Recorder"}, {"method", "OnPlay"}}}));
        Tap({960, 540});
        EXPECT_EQ(Recorder::calls, std::vector<std::string>{"Menu:OnPlay()"});
        // An assertion that ends the test, because the next line reads errors[0].
        ASSERT_EQ(errors.size(), 1u);
        for (const auto& part : c.logged) EXPECT_NE(errors[0].find(part), std::string::npos) << errors[0] << " / " << part;
        // The mismatched argument is left out of this comparison with the content checker. In the
        // other cases the working binding adds no problem, so the count is exactly 1.
        if (std::string(c.name) != "an argument the method does not take") {
            EXPECT_EQ(ContentProblems(*play).size(), 1u) << "the content checker reports the binding that cannot be called";
        }
    }
    // The counterpart to the loop: with the working binding alone the checker must find nothing,
    // so the problems counted above came from the broken ones.
    errors.clear();
    Bind(Json::array({{{"target", "Canvas/Menu"}, {"component", "Recorder"}, {"method", "OnPlay"}}}));
    EXPECT_TRUE(ContentProblems(*play).empty());
    {
        SCOPED_TRACE("a target destroyed after loading");
        errors.clear();
        Recorder::calls.clear();
        // Created before Bind so that its path resolves. The later failure must then be reported
        // as a destroyed target, which is a different message from the "no target" of a path that
        // names nothing.
        GameObject* doomed = World::Create("Doomed", &canvas->gameObject(), true);
        doomed->AddComponent<Recorder>();
        Bind(Json::parse(R"([{"target": "Canvas/Doomed", "component": "Recorder", "method": "OnPlay"}])"));
        World::Destroy(doomed);
        Tap({960, 540});
        EXPECT_TRUE(Recorder::calls.empty());
        EXPECT_TRUE(Logged("destroyed"));
    }
}

TEST_F(ButtonBindings, ACopiedButtonCallsIntoItsOwnCopy) {
    GameObject* panel = World::Create("Panel", &canvas->gameObject(), true);
    panel->AddComponent<Recorder>();
    Button* close = MakeButton("Close", panel, {}, {100, 100});
    // The two bindings differ only in target: the panel itself, and the menu outside it. Both pass
    // the panel as argument, so target and argument are seen to be redirected independently.
    close->onClick = {{.target = panel, .component = "Recorder", .method = "OnTarget", .objectArg = panel},
                      {.target = menu, .component = "Recorder", .method = "OnTarget", .objectArg = panel}};
    GameObject* copy = World::Instantiate(*panel, &canvas->gameObject());
    // Renamed before the click because the recorded text carries names and paths, and this is what
    // tells the copy from the original.
    copy->name = "PanelCopy";
    // Clicked directly rather than by a tap on the screen, so the result does not depend on which
    // button lies on top at that spot.
    ASSERT_TRUE(copy->Find("Close")->GetComponent<Button>()->Click());
    // Inside the copy both references follow it; the one outside stays.
    EXPECT_EQ(Recorder::calls, (std::vector<std::string>{"PanelCopy:OnTarget(Canvas/PanelCopy)", "Menu:OnTarget(Canvas/PanelCopy)"}));
}

// Nothing is clicked here; the text is read from the loaded bindings alone. The method decides
// which value counts: OnPick shows 2 and not its string, and OnPlay shows nothing despite its int.
// With a missing target and no component there is no method to ask, so "kind" selects the 9.
TEST_F(ButtonBindings, ArgumentTextNamesWhatTheBindingPasses) {
    Bind(Json::parse(R"([
        {"target": "Canvas/Menu", "component": "Recorder", "method": "OnLoadScene", "string": "Washroom3CleanUp"},
        {"target": "Canvas/Menu", "component": "Recorder", "method": "OnPick", "int": 2, "string": "not passed"},
        {"target": "Canvas/Menu", "component": "Recorder", "method": "OnTarget", "object": "Canvas/Menu/Helper"},
        {"target": "Canvas/Menu", "component": "Recorder", "method": "OnSwitch", "bool": true},
        {"target": "Canvas/Menu", "component": "Recorder", "method": "OnPlay", "int": 5},
        {"target": "Canvas/Missing", "method": "OnPick", "int": 9, "kind": "Int"}
    ])"));
    std::vector<std::string> texts;
    for (const auto& b : play->Bindings()) texts.push_back(b.ArgumentText());
    EXPECT_EQ(texts, (std::vector<std::string>{"Washroom3CleanUp", "2", "Canvas/Menu/Helper", "true", "", "9"}));
}

TEST_F(ToggleTest, ClickFlipsTheStateShowsTheGraphicAndNotifies) {
    Toggle* sound = MakeToggle("Sound", {0, 0}, false);
    EXPECT_FALSE(Shown(sound));
    // The first binding is dynamic and passes on the toggle's new state, while the second passes
    // its stored true whatever happens. Switching on cannot tell them apart; switching off gives
    // false and then true.
    auto warnings = LoadFields(*sound, {{"onValueChanged", Json::parse(R"([
        {"target": "Canvas/Menu", "component": "Recorder", "method": "OnSwitch", "dynamic": true},
        {"target": "Canvas/Menu", "component": "Recorder", "method": "OnSwitch", "bool": true},
        {"target": "Canvas/Menu", "component": "Recorder", "method": "OnPick", "int": 2}
    ])")}});
    EXPECT_TRUE(warnings.empty());

    // Press and release are separate steps here, since selection happens on the press but the flip
    // only on the release.
    Press({960, 540});
    EXPECT_EQ(EventSystem::currentSelectedGameObject(), &sound->gameObject());
    EXPECT_FALSE(sound->isOn) << "a toggle flips on the release";
    Release();
    EXPECT_TRUE(sound->isOn);
    EXPECT_TRUE(Shown(sound));
    EXPECT_EQ(Recorder::calls, (std::vector<std::string>{"Menu:OnSwitch(true)", "Menu:OnSwitch(true)", "Menu:OnPick(2)"}));

    Recorder::calls.clear();
    Tap({960, 540});
    EXPECT_FALSE(sound->isOn);
    EXPECT_FALSE(Shown(sound));
    EXPECT_EQ(Recorder::calls, (std::vector<std::string>{"Menu:OnSwitch(false)", "Menu:OnSwitch(true)", "Menu:OnPick(2)"}));

    Recorder::calls.clear();
    // The second argument turns notification off, yet the state and the graphic still change. The
    // next call asks for the state already held, so it stays silent as well.
    sound->SetIsOn(true, false);
    EXPECT_TRUE(Shown(sound));
    sound->SetIsOn(true);
    EXPECT_TRUE(Recorder::calls.empty()) << "no notification without a change, nor when asked for none";
    sound->SetIsOn(false);
    EXPECT_EQ(Recorder::calls, (std::vector<std::string>{"Menu:OnSwitch(false)", "Menu:OnSwitch(true)", "Menu:OnPick(2)"}));

    Recorder::calls.clear();
    sound->interactable = false;
    Tap({960, 540});
    EXPECT_FALSE(sound->isOn);
    // The toggle was selected by the earlier taps, so null means that a tap on one that is not
    // interactable clears the selection.
    EXPECT_EQ(EventSystem::currentSelectedGameObject(), nullptr);
    EXPECT_TRUE(Recorder::calls.empty());
}

TEST_F(ToggleTest, ToggleGroupKeepsOneOn) {
    auto* group = World::Create("Colours", &canvas->gameObject(), true)->AddComponent<ToggleGroup>();
    // Boxes 100 wide at offsets of 200 leave gaps between them: on screen red spans x 710 to 810,
    // green 910 to 1010 and blue 1110 to 1210. Taps at 960 reach green only.
    Toggle* red = MakeToggle("Red", {-200, 0}, true);
    Toggle* green = MakeToggle("Green", {0, 0}, false);
    Toggle* blue = MakeToggle("Blue", {200, 0}, false);
    for (Toggle* t : {red, green, blue}) {
        t->group = group;
        // All three report to the same Recorder, so the list shows the order in which different
        // toggles notify.
        t->onValueChanged = {{.target = canvas->gameObject().Find("Menu"), .component = "Recorder", .method = "OnSwitch",
                              .dynamicBool = true}};
    }
    Step();
    auto states = [&] { return std::vector<bool>{red->isOn, green->isOn, blue->isOn}; };

    Tap({960, 540});
    EXPECT_EQ(states(), (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(Shown(red));
    EXPECT_TRUE(Shown(green));
    // Red, the one that was on, reports false before green reports true. Blue did not change and
    // reports nothing.
    EXPECT_EQ(Recorder::calls, (std::vector<std::string>{"Menu:OnSwitch(false)", "Menu:OnSwitch(true)"}));
    EXPECT_EQ(group->ActiveToggles(), std::vector<Toggle*>{green});

    Recorder::calls.clear();
    Tap({960, 540});
    EXPECT_EQ(states(), (std::vector<bool>{false, true, false})) << "the one on stays on";
    EXPECT_TRUE(Recorder::calls.empty());

    // With this set the group accepts having none on, so the same tap that was refused before now
    // switches green off.
    group->allowSwitchOff = true;
    Tap({960, 540});
    EXPECT_EQ(states(), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(group->AnyTogglesOn());
}

}  // namespace eng
