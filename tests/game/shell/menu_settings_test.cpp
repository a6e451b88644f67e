// The build settings the menus read, and the desktop's answer to "is the social app installed".
#include <map>

#include "game/shell/desktop_installed_apps.h"
#include "game/shell/settings.h"
#include "tests/game/shell/menu_test_support.h"

namespace {

using game::DesktopInstalledApps;
using game::Settings;

// Keeps MenuTest's fixture content folder, unlike SettingsFile below, which writes a settings file
// of its own for each case.
class BuildSettings : public menutest::MenuTest {};

TEST_F(BuildSettings, ReadTheLinksOfTheContentFile) {
    EXPECT_EQ(Settings::Get(Settings::kStoreLink), "https://store.example.org/apps/washroom");
    EXPECT_EQ(Settings::Get(Settings::kSocialAppPackage), "org.example.social");
    EXPECT_EQ(Settings::Get(Settings::kSocialAppLink), "https://social.example.org/app/page/washroom-makers");
    EXPECT_EQ(Settings::Get(Settings::kSocialWebLink), "https://www.social.example.org/washroom-makers");
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(logged.empty()) << logged.front();
}

// Settings files that lack what is asked for: each case logs one line per question and answers nothing.
class SettingsFile : public menutest::MenuTest {
protected:
    // MenuTest builds its list of content roots from this one folder, so the run reads the
    // settings.json that the test writes there.
    std::string contentRoot() const override { return root.path().string(); }
    menutest::TempDir root;
};

TEST_F(SettingsFile, MissingOrUnusableEntriesAnswerNothingWithOneLogLine) {
    struct Case {
        const char* what;
        const char* file;
        const char* expectLine;
    };
    // A file that cannot be parsed, or whose top level is an array, offers no keys at all, so it
    // is reported like a missing key. Wrong type and empty text have lines of their own.
    const Case cases[] = {
        {"key missing", R"({"socialWebLink": "https://a.example.org"})", "storeLink\" is missing"},
        {"not text", R"({"storeLink": 42})", "storeLink\" is not text"},
        {"empty", R"({"storeLink": ""})", "storeLink\" is empty"},
        {"damaged file", R"({"storeLink": "https://a.exa)", "storeLink\" is missing"},
        {"not an object", R"(["https://a.example.org"])", "storeLink\" is missing"},
    };
    for (const Case& c : cases) {
        menutest::WriteText(root / "settings.json", c.file);
        Restart();  // a fresh run reads the file again
        // Three cases expect the same text, so a line left from an earlier case would satisfy the
        // check below.
        logged.clear();
        EXPECT_EQ(Settings::Get(Settings::kStoreLink), std::nullopt) << c.what;
        EXPECT_TRUE(Logged(c.expectLine)) << c.what;
        const size_t afterFirst = logged.size();
        EXPECT_EQ(Settings::Get(Settings::kStoreLink), std::nullopt) << c.what;
        // Only the growth is compared. Whatever the first question logged, the second may add just
        // its own line; reading a damaged file again could add more.
        EXPECT_EQ(logged.size(), afterFirst + 1) << c.what << ": one line per question, the file read once";
    }
}

// XDG application folders in a scratch folder.
class DesktopApps : public ::testing::Test {
protected:
    void SetUp() override {
        eng::SetLogSink([this](eng::LogLevel, std::string_view text) { logged.emplace_back(text); });
    }
    // The sink captures this fixture, so it must be removed before the fixture is destroyed.
    void TearDown() override { eng::SetLogSink({}); }
    // The lookup reads the env map instead of the process environment, so the folders of the
    // machine running the test play no part. An unset name gives nullopt, which is different from
    // a variable set to empty text. The returned object refers back to this fixture and must not
    // outlive it.
    DesktopInstalledApps Apps() {
        return DesktopInstalledApps([this](const std::string& name) -> std::optional<std::string> {
            auto it = env.find(name);
            return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
        });
    }
    void Entry(const std::filesystem::path& folder, const std::string& name) {
        menutest::WriteText(folder / name, "[Desktop Entry]\nType=Application\nName=Social\n");
    }
    menutest::TempDir dir;
    std::map<std::string, std::string> env;
    std::vector<std::string> logged;
};

TEST_F(DesktopApps, AnAppIsInstalledWhenAnApplicationFolderHoldsItsExactEntry) {
    env["HOME"] = (dir / "home").string();
    // The relative entry sits between two absolute ones, so skipping it must not end the search:
    // org.example.other is found only in the folder after it.
    env["XDG_DATA_DIRS"] = (dir / "system").string() + ":relative/share:" + (dir / "more").string();
    Entry(dir / "home/.local/share/applications", "org.example.social.desktop");
    Entry(dir / "more/applications", "org.example.other.desktop");
    Entry(dir / "relative/share/applications", "org.example.relative.desktop");
    // A directory with the right name shows that existence alone is not enough.
    std::filesystem::create_directories(dir / "system/applications/org.example.folder.desktop");

    const std::pair<const char*, bool> cases[] = {
        {"org.example.social", true},     // in the user's folder
        {"org.example.other", true},      // in a later system folder
        {"org.example.Social", false},    // case counts
        {"org.example", false},           // no prefixes
        {"org.example.socia", false},
        {"org.example.social.desktop", false},
        {"org.example.folder", false},    // a folder is no entry
        {"org.example.relative", false},  // relative folders are ignored
        {"", false},
        {"../home/.local/share/applications/org.example.social", false},
        {"org.example.social/../org.example.social", false},
    };
    auto apps = Apps();
    for (auto& [id, installed] : cases) EXPECT_EQ(apps.IsInstalled(id), installed) << id;
    // The other misses, such as a wrong case or a mere prefix, are ordinary answers and log
    // nothing.
    EXPECT_EQ(logged.size(), 3u) << "the empty and the path-like identifiers are refused with a line each";
}

TEST_F(DesktopApps, FoldersFollowTheXdgDefaults) {
    using Folders = std::vector<std::filesystem::path>;
    // Reads env on each call, so the changes between the checks below take effect.
    auto folders = [this] {
        return DesktopInstalledApps::ApplicationFolders([this](const std::string& name) -> std::optional<std::string> {
            auto it = env.find(name);
            return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
        });
    };
    env["HOME"] = "/home/kid";
    // With only HOME set, the user's folder comes first and the two default system folders follow,
    // each with "applications" appended.
    EXPECT_EQ(folders(), (Folders{"/home/kid/.local/share/applications", "/usr/local/share/applications",
                                  "/usr/share/applications"}));
    env["XDG_DATA_HOME"] = "/data/kid";
    // The empty entry between the two colons is dropped: the result has two system folders, not
    // three.
    env["XDG_DATA_DIRS"] = "/opt/share::/srv/share";
    EXPECT_EQ(folders(), (Folders{"/data/kid/applications", "/opt/share/applications", "/srv/share/applications"}));
    env["XDG_DATA_HOME"] = "data/kid";  // relative: the home default is used
    // Only the first folder depends on XDG_DATA_HOME, so the rest of the list is not compared
    // again.
    EXPECT_EQ(folders().front(), "/home/kid/.local/share/applications");
}

}  // namespace
