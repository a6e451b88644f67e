/*
 * Exercises a store of 32-bit integers that lives behind static calls and is saved as JSON in
 * prefs/prefs.json under the current data root. Because that state outlives a test, the fixture
 * points the root at its own temporary folder and reloads before each test body. Tests then change
 * the file, either through SetInt or by hand, make the store read it again, and compare three
 * things: the values returned, the names left in the folder and the lines logged. Reload plays the
 * part of a restart, since it forces values to come from disk.
 */
#include "engine/platform/preferences.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <limits>

#include "engine/core/run_reset.h"
#include "engine/platform/data_dirs.h"
#include "test_support.h"

using eng::DataDirs;
using eng::Preferences;

namespace {

// Each test gets its own data folder, read fresh.
class PreferencesTest : public ::testing::Test {
protected:
    // The root has to change before the reload, otherwise the reload would read the folder used by
    // the preceding test.
    void SetUp() override {
        DataDirs::UseRoot(m_dir.path());
        Preferences::Reload();
    }
    std::filesystem::path PrefsFolder() const { return m_dir / "prefs"; }
    // Puts raw text where the store expects its file and makes the store read it. The path follows
    // the current root, so a test that has switched roots writes into its own folder. The parent
    // is created first because a new root has no prefs folder yet.
    void WriteFile(const std::string& text) {
        std::filesystem::create_directories(Preferences::FilePath().parent_path());
        test::WriteText(Preferences::FilePath(), text);
        Preferences::Reload();
    }

    test::TempDir m_dir;
};

}  // namespace

TEST_F(PreferencesTest, MissingKeysGiveTheDefault) {
    EXPECT_EQ(Preferences::GetInt("Sound"), 0);
    EXPECT_EQ(Preferences::GetInt("Sound", 7), 7);
    EXPECT_FALSE(Preferences::HasKey("Sound"));
    EXPECT_FALSE(std::filesystem::exists(Preferences::FilePath())) << "reading alone must not write";
}

TEST_F(PreferencesTest, ValuesSurviveARestart) {
    // The keys cover both ends of the 32-bit range, a key set twice where the later 4 must win
    // over 3, an empty key, and a key whose quotes and umlauts must come through JSON escaping
    // unchanged.
    ASSERT_TRUE(Preferences::SetInt("Stage1", 3));
    ASSERT_TRUE(Preferences::SetInt("Min", std::numeric_limits<int32_t>::min()));
    ASSERT_TRUE(Preferences::SetInt("Max", std::numeric_limits<int32_t>::max()));
    ASSERT_TRUE(Preferences::SetInt("Stage1", 4));
    ASSERT_TRUE(Preferences::SetInt("", -1));
    ASSERT_TRUE(Preferences::SetInt("Mädchen \"ü\"", 5));

    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("Stage1"), 4);
    EXPECT_EQ(Preferences::GetInt("Min"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(Preferences::GetInt("Max"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(Preferences::GetInt(""), -1);
    EXPECT_EQ(Preferences::GetInt("Mädchen \"ü\"", 0), 5);
    EXPECT_TRUE(Preferences::HasKey("Stage1"));

    // A fresh run reads the file as well.
    Preferences::SetInt("Stage2", 1);
    // The file is replaced behind the store's back. Getting 9 instead of the 1 just set, and
    // losing Stage1, shows that the reset drops the values in memory and reads the file again.
    test::WriteText(Preferences::FilePath(), "{\"Stage2\": 9}");
    eng::RunReset::ResetAll();
    EXPECT_EQ(Preferences::GetInt("Stage2"), 9);
    EXPECT_FALSE(Preferences::HasKey("Stage1"));
}

TEST_F(PreferencesTest, EveryWriteIsAtomicAndLeavesNoTemporaryFile) {
    for (int i = 0; i < 20; ++i) Preferences::SetInt("Counter", i);
    EXPECT_EQ(test::FileNames(PrefsFolder()), std::vector<std::string>{"prefs.json"});
    // The extra parentheses keep the comma inside the braces from splitting the macro's argument
    // in two.
    EXPECT_EQ(eng::Json::parse(test::ReadText(Preferences::FilePath())), (eng::Json{{"Counter", 19}}));
}

TEST_F(PreferencesTest, ChangingTheDataFolderReadsTheOtherFile) {
    Preferences::SetInt("Here", 1);
    test::TempDir other;
    // There is no Reload here on purpose: changing the root alone must be enough to make the store
    // look at the other file. Switching back finds 1 because SetInt had already saved it.
    DataDirs::UseRoot(other.path());
    EXPECT_FALSE(Preferences::HasKey("Here"));
    DataDirs::UseRoot(m_dir.path());
    EXPECT_EQ(Preferences::GetInt("Here"), 1);
}

TEST_F(PreferencesTest, EachChangeWritesATraceRecord) {
    test::TraceCapture trace("pref");
    Preferences::SetInt("Colouring", 12);
    Preferences::SetInt("Colouring", -3);
    ASSERT_EQ(trace.records.size(), 2u);
    EXPECT_EQ(trace.records[0]["key"], "Colouring");
    EXPECT_EQ(trace.records[0]["value"], 12);
    EXPECT_EQ(trace.records[1]["value"], -3);
}

TEST_F(PreferencesTest, DamagedFilesReadAsEmptyAndAreKeptAside) {
    const char* damaged[] = {
        "{\"Stage1\": 3",                     // cut short
        "not json at all",                    // garbage
        "[1, 2, 3]",                          // not an object
        "{\"Stage1\": \"3\"}",                // string value
        "{\"Stage1\": 3.5}",                  // fraction
        "{\"Stage1\": 2147483648}",           // above the 32-bit range
        "{\"Stage1\": -2147483649}",          // below it
        "{\"Stage1\": 1, \"Nested\": {}}",    // one bad value spoils the file
        "",                                   // empty file
        "{\"Stage1\": 1, \"\xff\": 2}",       // not UTF-8
    };
    // Each pass uses a new folder, so the copy set aside is numbered 1 each time. The folder goes
    // away at the end of its pass, which leaves the root pointing at nothing until the next
    // UseRoot.
    for (const char* text : damaged) {
        test::TempDir dir;
        DataDirs::UseRoot(dir.path());
        test::LogCapture log;
        WriteFile(text);
        EXPECT_FALSE(Preferences::HasKey("Stage1")) << text;
        EXPECT_EQ(Preferences::GetInt("Stage1", -1), -1) << text;
        // One line in total, although the file was loaded once and queried twice: damage is
        // reported when it is found and not again on later lookups.
        ASSERT_EQ(log.lines.size(), 1u) << text;
        EXPECT_TRUE(log.Contains("damaged")) << log.lines[0];
        // The damaged file is moved, not copied, so the name prefs.json is free for the next save.
        EXPECT_EQ(test::FileNames(dir / "prefs"), std::vector<std::string>{"prefs.json.damaged-1"}) << text;
        EXPECT_EQ(test::ReadText(dir / "prefs/prefs.json.damaged-1"), text);

        // Play goes on with a fresh file.
        EXPECT_TRUE(Preferences::SetInt("Stage1", 2));
        Preferences::Reload();
        EXPECT_EQ(Preferences::GetInt("Stage1"), 2);
    }
}

TEST_F(PreferencesTest, AnEarlierDamagedCopyIsNeverOverwritten) {
    test::LogCapture log;
    WriteFile("first damage");
    // The first text has been moved to damaged-1 by now, so this one must take the next free
    // number.
    WriteFile("second damage");
    EXPECT_EQ(test::ReadText(PrefsFolder() / "prefs.json.damaged-1"), "first damage");
    EXPECT_EQ(test::ReadText(PrefsFolder() / "prefs.json.damaged-2"), "second damage");
    EXPECT_FALSE(std::filesystem::exists(Preferences::FilePath()));
}

TEST_F(PreferencesTest, KeysThatAreNotUtf8AreRefused) {
    test::LogCapture log;
    // The byte c3 opens a two-byte UTF-8 sequence that never ends here. Unlike a failed save, a
    // refused key is not kept in memory either.
    EXPECT_FALSE(Preferences::SetInt("bad\xc3", 1));
    EXPECT_TRUE(log.Contains("UTF-8"));
    EXPECT_FALSE(Preferences::HasKey("bad\xc3"));
    EXPECT_TRUE(Preferences::SetInt("good", 1));
}

TEST_F(PreferencesTest, AnUnwritableFolderKeepsTheValueForThisRunWithALogLine) {
    // A file where the folder should be makes every save fail, whoever runs the test.
    test::WriteText(PrefsFolder(), "in the way");
    test::LogCapture log;
    EXPECT_FALSE(Preferences::SetInt("Stage1", 5));
    EXPECT_TRUE(log.Contains("could not save"));
    // False from SetInt means only that the value was not saved; it still counts until the store
    // is read again.
    EXPECT_EQ(Preferences::GetInt("Stage1"), 5);
    EXPECT_EQ(test::ReadText(PrefsFolder()), "in the way");
}

TEST_F(PreferencesTest, TemporaryFilesOfEndedWritersAreRemovedAtStart) {
    std::filesystem::create_directories(PrefsFolder());
    // The name carries the writer's process id and then a number. The id decides a leftover's
    // fate: an ended process can no longer finish its file, while this test's own process might.
    const std::string dead = ".prefs.json.partial-" + std::to_string(test::EndedProcess()) + "-1";
    const std::string live = ".prefs.json.partial-" + std::to_string(::getpid()) + "-7";
    test::WriteText(PrefsFolder() / dead, "{\"Half");
    test::WriteText(PrefsFolder() / live, "{}");
    test::WriteText(Preferences::FilePath(), "{\"Rated\": 1}");
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("Rated"), 1);
    // The live file comes first because a dot sorts before a letter.
    EXPECT_EQ(test::FileNames(PrefsFolder()), (std::vector<std::string>{live, "prefs.json"}));
}

TEST_F(PreferencesTest, AFileThatCannotBeReadIsLeftAloneAndNeverSavedOver) {
    // A folder under the file's name opens but does not read, as a file without read permission
    // does for a user who is not root.
    std::filesystem::create_directories(Preferences::FilePath() / "inside");
    test::LogCapture log;
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("Rated", 5), 5);
    EXPECT_TRUE(log.Contains("cannot be read"));
    // Unreadable and damaged are kept apart: damaged content is moved aside, whereas something
    // that could not be read may be intact and has to stay where it is.
    EXPECT_FALSE(log.Contains("damaged"));
    EXPECT_FALSE(Preferences::SetInt("Rated", 1));
    EXPECT_EQ(Preferences::GetInt("Rated"), 1);
    EXPECT_TRUE(std::filesystem::is_directory(Preferences::FilePath() / "inside"));
    EXPECT_EQ(test::FileNames(PrefsFolder()), std::vector<std::string>{"prefs.json"});
}

TEST_F(PreferencesTest, AnOversizedFileIsKeptAsideAsDamaged) {
    // Each filler key is named after the text's current length, which grows with every pass, so no
    // key repeats. The result is valid JSON of integers a little over 204800 bytes, leaving its
    // size as the only reason to reject it.
    std::string big = "{\"Rated\": 1, \"Padding\": 0";
    while (big.size() < 200 * 1024) big += ", \"K" + std::to_string(big.size()) + "\": 0";
    big += "}";
    test::LogCapture log;
    WriteFile(big);
    EXPECT_FALSE(Preferences::HasKey("Rated"));
    EXPECT_TRUE(log.Contains("damaged"));
    EXPECT_EQ(test::ReadText(PrefsFolder() / "prefs.json.damaged-1"), big);
    EXPECT_TRUE(Preferences::SetInt("Rated", 1));
    // A file this small can hold the new value but none of the old padding.
    EXPECT_LT(std::filesystem::file_size(Preferences::FilePath()), 100u);
}
