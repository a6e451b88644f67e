/*
 * Checks how the folders for preferences, storage and gallery are chosen. DesktopDefaults is given
 * a made-up environment and works out paths from its variables and the user-dirs.dirs file found
 * through it. UseRoot and Set change the folders in use for the whole process, so the tests that
 * call them run in a fixture that puts the old ones back.
 */
#include "engine/platform/data_dirs.h"

#include <gtest/gtest.h>

#include <map>

#include "test_support.h"

using eng::DataDirs;

namespace {

// Stands in for the process environment. The lambda keeps its own copy of the map, so it outlives
// the argument, and a name not in the map reads as unset rather than empty.
DataDirs::Environment Env(std::map<std::string, std::string> values) {
    return [values](const std::string& name) -> std::optional<std::string> {
        auto it = values.find(name);
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
}

// Restores the folders in use after a test changes them.
class DataDirsTest : public ::testing::Test {
protected:
    void TearDown() override { DataDirs::Set(m_saved.preferences, m_saved.storage, m_saved.gallery); }

private:
    // Read while the fixture is constructed, before the test body can change anything, and in the
    // same order in which Set takes them.
    eng::DataDirPaths m_saved{DataDirs::preferences(), DataDirs::storage(), DataDirs::gallery()};
};

}  // namespace

TEST(DataDirs, DesktopFoldersFollowTheXdgVariables) {
    test::TempDir home;
    std::filesystem::create_directories(home / ".config");
    test::WriteText(home / ".config/user-dirs.dirs",
                    "# written by xdg-user-dirs-update\n"
                    "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                    "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    std::filesystem::create_directories(home / "cfg");
    // Reached only by the row that sets XDG_CONFIG_HOME to cfg; leading blanks are allowed, and an
    // escaped quote stands for a plain one.
    test::WriteText(home / "cfg/user-dirs.dirs", "  XDG_PICTURES_DIR=\"/media/photos \\\"kids\\\"\"\n");
    const std::string h = home.path().string();

    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
        std::string data;
        std::string gallery;
    } cases[] = {
        {"user-dirs.dirs under ~/.config", {{"HOME", h}}, h + "/.local/share/washroom", h + "/Bilder"},
        {"data home and pictures variable", {{"HOME", h}, {"XDG_DATA_HOME", "/xdg/data"}, {"XDG_PICTURES_DIR", "/pics"}},
         "/xdg/data/washroom", "/pics"},
        {"pictures variable naming $HOME", {{"HOME", h}, {"XDG_PICTURES_DIR", "$HOME/Fotos"}}, h + "/.local/share/washroom",
         h + "/Fotos"},
        {"config home with a quoted, escaped entry", {{"HOME", h}, {"XDG_CONFIG_HOME", h + "/cfg"}},
         h + "/.local/share/washroom", "/media/photos \"kids\""},
        {"relative variables are ignored", {{"HOME", h}, {"XDG_DATA_HOME", "data"}, {"XDG_PICTURES_DIR", "pics"}},
         h + "/.local/share/washroom", h + "/Bilder"},
        {"no user-dirs.dirs", {{"HOME", h}, {"XDG_CONFIG_HOME", h + "/nowhere"}}, h + "/.local/share/washroom",
         h + "/Pictures"},
    };
    // The gallery comes from the first usable source: the variable, then user-dirs.dirs, then
    // Pictures under home. So a relative "pics" falls through to the file's Bilder, while /pics
    // wins over it.
    for (const Case& c : cases) {
        eng::DataDirPaths paths = DataDirs::DesktopDefaults(Env(c.env));
        EXPECT_EQ(paths.preferences, std::filesystem::path(c.data) / "prefs") << c.what;
        EXPECT_EQ(paths.storage, std::filesystem::path(c.data) / "storage") << c.what;
        EXPECT_EQ(paths.gallery, std::filesystem::path(c.gallery)) << c.what;
    }
}

TEST(DataDirs, TheLastPicturesEntryWinsAndBrokenLinesAreSkipped) {
    test::TempDir home;
    test::WriteText(home / "user-dirs.dirs",
                    "XDG_PICTURES_DIR=\"$HOME/First\"\n"
                    "XDG_PICTURES_DIR=\"/unterminated\n"
                    "#XDG_PICTURES_DIR=\"/commented\"\n"
                    "XDG_PICTURES_DIR=\"$HOME/Second\"\n"
                    "XDG_PICTURES_DIR=\"relative/path\"\n");
    const std::string h = home.path().string();
    // HOME and XDG_CONFIG_HOME name the same folder, so the file just written is the one read.
    auto paths = DataDirs::DesktopDefaults(Env({{"HOME", h}, {"XDG_CONFIG_HOME", h}}));
    // The last entry is relative, so it is ignored and the default applies.
    EXPECT_EQ(paths.gallery, home / "Pictures");

    // Without the relative last entry the later of two good ones wins; in the case above Second
    // was not fallen back on.
    test::WriteText(home / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/First\"\nXDG_PICTURES_DIR=\"$HOME/Second\"\n");
    paths = DataDirs::DesktopDefaults(Env({{"HOME", h}, {"XDG_CONFIG_HOME", h}}));
    EXPECT_EQ(paths.gallery, home / "Second");
}

TEST_F(DataDirsTest, UseRootPutsAllThreeUnderOneFolder) {
    test::TempDir dir;
    DataDirs::UseRoot(dir.path());
    EXPECT_EQ(DataDirs::preferences(), dir / "prefs");
    EXPECT_EQ(DataDirs::storage(), dir / "storage");
    EXPECT_EQ(DataDirs::gallery(), dir / "gallery");

    // A relative root is resolved against the working directory, so storage() gives an absolute
    // path.
    DataDirs::UseRoot("relative/run");
    EXPECT_TRUE(DataDirs::storage().is_absolute());
    EXPECT_EQ(DataDirs::storage(), std::filesystem::current_path() / "relative/run/storage");
}

TEST_F(DataDirsTest, EmptyFoldersAreRefused) {
    test::TempDir dir;
    DataDirs::UseRoot(dir.path());
    test::LogCapture log;
    DataDirs::UseRoot("");
    // One empty path refuses the whole call: preferences stays at prefs and does not become p.
    DataDirs::Set(dir / "p", "", dir / "g");
    EXPECT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(DataDirs::preferences(), dir / "prefs");
    EXPECT_EQ(DataDirs::gallery(), dir / "gallery");
}
