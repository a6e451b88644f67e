// The grown-up gate in front of the store page and the other outside links: what its setting
// does, what it asks, and that nothing opens when the gate itself cannot be shown. The whole gate,
// drawn and tapped, is played in the shell's end-to-end test.
#include "game/shell/global_values.h"
#include "game/shell/main_menu_controller.h"
#include "game/shell/parental_gate.h"
#include "game/shell/selection_scene.h"
#include "game/shell/settings.h"
#include "tests/game/shell/menu_test_support.h"

namespace {

using game::ParentalGate;
using game::Settings;

// A content folder of the test's own, looked up before the shipped content: a settings file and,
// when asked for, a gate prefab with the nine keys and nothing drawn.
class Gate : public menutest::MenuTest {
protected:
    std::string contentRoot() const override { return root.path().string(); }
    void Content(const std::string& settings, bool withPrefab) {
        menutest::WriteText(root / "settings.json", settings);
        if (withPrefab) {
            std::string keys, refs;
            for (int d = 1; d <= 9; ++d) {
                keys += std::string(d > 1 ? "," : "") + R"({"name": "K)" + std::to_string(d) + R"("})";
                refs += std::string(d > 1 ? "," : "") + R"("G/K)" + std::to_string(d) + R"(")";
            }
            menutest::WriteText(root / "prefabs/ui/ParentalGate.json",
                                R"({"name": "G", "components": [{"type": "ParentalGate", "keys": [)" + refs +
                                    R"(]}], "children": [)" + keys + "]}");
        }
        Restart();
        Settings::Reload();
    }
    game::GamePlayController* Menu() { return eng::World::Create("Menu")->AddComponent<game::GamePlayController>(); }
    menutest::TempDir root;
};

TEST_F(Gate, TheSettingIsATrueOrFalseSwitchThatIsOnUnlessItSaysFalse) {
    struct Case {
        const char* file;
        bool on;
        bool logs;
    };
    const Case cases[] = {
        {R"({"parentalGate": false})", false, false},
        {R"({"parentalGate": true})", true, false},
        {R"({})", true, false},
        {R"({"parentalGate": "no"})", true, true},
        {R"({"parentalGate": 0})", true, true},
    };
    for (const Case& c : cases) {
        Content(c.file, false);
        logged.clear();
        EXPECT_EQ(Settings::Flag(Settings::kParentalGate, true), c.on) << c.file;
        EXPECT_EQ(Logged("\"parentalGate\" is not true or false"), c.logs) << c.file;
    }
}

TEST_F(Gate, OffItOpensAtOnceAndWithoutAGateNothingOpens) {
    Content(R"({"storeLink": "https://store.example.org/apps/washroom", "parentalGate": false})", false);
    game::GamePlayController* menu = Menu();
    menu->OnRate();
    ASSERT_EQ(links().opened().size(), 1u) << "no gate to pass";

    // On, but the content's gate is no gate: refused, with an error line.
    Content(R"({"storeLink": "https://store.example.org/apps/washroom"})", false);
    menutest::WriteText(root / "prefabs/ui/ParentalGate.json", R"({"name": "NotAGate"})");
    links().Clear();
    menu = Menu();
    menu->OnRate();
    Step(2);
    EXPECT_TRUE(links().opened().empty());
    EXPECT_TRUE(Logged("ParentalGate: there is no gate in prefabs/ui/ParentalGate; refused the store page"))
        << testing::PrintToString(logged);
}

TEST_F(Gate, AsksForThreeDifferentNumbersInWordsAndTakesOnlyThemInOrder) {
    Content(R"({"storeLink": "https://store.example.org/apps/washroom"})", true);
    EXPECT_EQ(ParentalGate::Question({7, 2, 5}), "Tap seven, two, five");
    int passed = 0;
    for (int round = 0; round < 40; ++round) {
        ParentalGate::Ask("a test", [&] { ++passed; });
        ParentalGate* gate = ParentalGate::Open();
        ASSERT_TRUE(gate);
        const std::vector<int> digits = gate->digits();
        ASSERT_EQ(digits.size(), 3u);
        EXPECT_NE(digits[0], digits[1]);
        EXPECT_NE(digits[1], digits[2]);
        EXPECT_NE(digits[0], digits[2]);
        ASSERT_EQ(gate->answer.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            ASSERT_GE(digits[k], 1);
            ASSERT_LE(digits[k], 9);
            EXPECT_EQ(gate->answer[k].Get(), gate->keys[digits[k] - 1].Get()) << "the key of the number asked";
        }
        ParentalGate::Ask("another", [&] { passed += 100; });
        EXPECT_EQ(ParentalGate::Open(), gate) << "one gate at a time";
        // Every other round a wrong last number: the gate goes, nothing runs.
        gate->OnDigit(digits[0]);
        gate->OnDigit(digits[1]);
        gate->OnDigit(round % 2 ? digits[0] : digits[2]);
        EXPECT_EQ(ParentalGate::Open(), nullptr);
        Step();
    }
    EXPECT_EQ(passed, 20);
}

TEST_F(Gate, TheRatingPromptsYesCountsOnlyOnceTheGateIsPassed) {
    Content(R"({"storeLink": "https://store.example.org/apps/washroom"})", true);
    auto* selection = eng::World::Create("Selection")->AddComponent<game::SelectionScene>();
    // A refused gate opens nothing and stores nothing, so the prompt will ask again.
    selection->YesGoingToRate();
    ASSERT_TRUE(ParentalGate::Open());
    ParentalGate::Open()->OnClose();
    Step();
    EXPECT_TRUE(links().opened().empty());
    EXPECT_EQ(game::PreferenceKeys::Rated.Get(), 0);

    selection->YesGoingToRate();
    ParentalGate* gate = ParentalGate::Open();
    ASSERT_TRUE(gate);
    for (int digit : std::vector<int>(gate->digits())) gate->OnDigit(digit);
    EXPECT_EQ(links().opened(), std::vector<std::string>{"https://store.example.org/apps/washroom"});
    EXPECT_EQ(game::PreferenceKeys::Rated.Get(), 1);
}

}  // namespace
