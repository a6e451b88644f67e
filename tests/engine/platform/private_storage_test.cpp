/*
 * Exercises a flat store of named byte files kept in the storage folder under the data root. Calls
 * are static and work on the disk, so a test can prepare or inspect the folder directly and
 * compare that with what the store reports. The main path is write, read, list and delete; around
 * it stand the name rules, which are checked before the disk is touched, and the handling of
 * temporary files. A write goes to a temporary name first and is then renamed, so the old content
 * survives a failure.
 */
#include "engine/platform/private_storage.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/file_io.h"
#include "engine/platform/data_dirs.h"
#include "test_support.h"

using eng::PrivateStorage;

namespace {

class PrivateStorageTest : public ::testing::Test {
protected:
    void SetUp() override { eng::DataDirs::UseRoot(m_dir.path()); }
    std::filesystem::path Folder() const { return m_dir / "storage"; }

    test::TempDir m_dir;
};

}  // namespace

TEST_F(PrivateStorageTest, WrittenFilesCanBeReadListedAndDeleted) {
    EXPECT_TRUE(PrivateStorage::List().empty()) << "a missing folder lists as empty";
    EXPECT_FALSE(PrivateStorage::Read("drawing1.png"));
    EXPECT_FALSE(PrivateStorage::Exists("drawing1.png"));

    ASSERT_TRUE(PrivateStorage::Write("drawing2.png", test::Bytes("two")));
    ASSERT_TRUE(PrivateStorage::Write("drawing1.png", test::Bytes("one")));
    ASSERT_TRUE(PrivateStorage::Write("empty", {}));
    ASSERT_TRUE(PrivateStorage::Write("drawing1.png", test::Bytes("one, again")));
    EXPECT_EQ(PrivateStorage::Read("drawing1.png"), test::Bytes("one, again"));
    // An empty file gives an empty vector, which is a different result from the missing value
    // returned for an unknown name.
    EXPECT_EQ(PrivateStorage::Read("empty"), std::vector<uint8_t>{});
    EXPECT_TRUE(PrivateStorage::Exists("drawing2.png"));
    // The list is ordered by name, not by time of writing: drawing2.png was written first.
    EXPECT_EQ(PrivateStorage::List(), (std::vector<std::string>{"drawing1.png", "drawing2.png", "empty"}));
    EXPECT_EQ(test::FileNames(Folder()), PrivateStorage::List()) << "no temporary file may stay behind";

    EXPECT_TRUE(PrivateStorage::Delete("drawing2.png"));
    EXPECT_FALSE(PrivateStorage::Delete("drawing2.png"));
    EXPECT_FALSE(PrivateStorage::Exists("drawing2.png"));
    EXPECT_EQ(PrivateStorage::List(), (std::vector<std::string>{"drawing1.png", "empty"}));
}

TEST_F(PrivateStorageTest, NamesThatCouldLeaveTheFolderAreRefused) {
    // The length 8 is given for the name with a zero byte because a plain literal would end at the
    // zero and become the harmless name nul. The name of 201 letters is one over the limit, and
    // the last one has the shape of a temporary file, which listings hide.
    const std::string refused[] = {
        "",
        ".",
        "..",
        "../prefs/prefs.json",
        "..hidden",
        "sub/file",
        "/etc/passwd",
        "back\\slash",
        std::string("nul\0byte", 8),
        "bad\xff" "utf8",
        std::string(201, 'a'),
        ".x.partial-1-1",
    };
    // Written before the trace capture starts, so that any record found later must come from a
    // refused name. It also makes the folder exist, giving the refused calls something to damage.
    ASSERT_TRUE(PrivateStorage::Write("keep", test::Bytes("kept")));
    test::TraceCapture trace("file");
    for (const std::string& name : refused) {
        test::LogCapture log;
        EXPECT_FALSE(PrivateStorage::Write(name, test::Bytes("x"))) << name;
        EXPECT_FALSE(PrivateStorage::Read(name)) << name;
        EXPECT_FALSE(PrivateStorage::Exists(name)) << name;
        EXPECT_FALSE(PrivateStorage::Delete(name)) << name;
        // Four calls, each with its own log line, so no operation may skip the name check or fail
        // silently.
        EXPECT_EQ(log.lines.size(), 4u) << name;
        EXPECT_TRUE(log.Contains("refused")) << name;
    }
    EXPECT_TRUE(trace.records.empty());
    // The root is listed as well as the folder, since a name such as ../prefs/prefs.json would
    // leave its mark beside storage and not inside it.
    EXPECT_EQ(test::FileNames(m_dir.path()), std::vector<std::string>{"storage"});
    EXPECT_EQ(test::FileNames(Folder()), std::vector<std::string>{"keep"});
    // A dot alone in front and long names up to the limit are plain names.
    EXPECT_TRUE(PrivateStorage::Write(".settings", test::Bytes("s")));
    EXPECT_TRUE(PrivateStorage::Write(std::string(200, 'a'), test::Bytes("a")));
}

TEST_F(PrivateStorageTest, WritesAndDeletionsLeaveTraceRecords) {
    test::TraceCapture trace("file");
    PrivateStorage::Write("a.png", test::Bytes("a"));
    PrivateStorage::Delete("a.png");
    PrivateStorage::Delete("a.png");  // nothing to delete: nothing happened
    ASSERT_EQ(trace.records.size(), 2u);
    EXPECT_EQ(trace.records[0]["action"], "write");
    EXPECT_EQ(trace.records[0]["path"], "a.png");
    EXPECT_EQ(trace.records[1]["action"], "delete");
    EXPECT_EQ(trace.records[1]["path"], "a.png");
}

TEST_F(PrivateStorageTest, ListingSkipsLeftoversOfInterruptedWritesAndFolders) {
    ASSERT_TRUE(PrivateStorage::Write("real.png", test::Bytes("r")));
    test::WriteText(Folder() / ".real.png.partial-999-1", "half");
    std::filesystem::create_directories(Folder() / "folder");
    // Whether process 999 is running differs between machines, so the test looks only at the
    // listing and not at whether the leftover still exists.
    EXPECT_EQ(PrivateStorage::List(), std::vector<std::string>{"real.png"});

    test::LogCapture log;
    EXPECT_FALSE(PrivateStorage::Read("folder"));
    // The folder is empty, and a plain filesystem remove would delete it. Delete must therefore
    // make sure it has a regular file before removing anything.
    EXPECT_FALSE(PrivateStorage::Delete("folder"));
    EXPECT_TRUE(std::filesystem::is_directory(Folder() / "folder"));
}

TEST_F(PrivateStorageTest, AFailedWriteLogsAndKeepsTheOldFile) {
    ASSERT_TRUE(PrivateStorage::Write("save", test::Bytes("old")));
    // A folder under the name makes the final rename fail.
    std::filesystem::create_directories(Folder() / "blocked" / "inside");
    test::LogCapture log;
    EXPECT_FALSE(PrivateStorage::Write("blocked", test::Bytes("new")));
    EXPECT_TRUE(log.Contains("could not write"));
    // The failed rename must also clean up after itself: no temporary file is left next to the two
    // names.
    EXPECT_EQ(test::FileNames(Folder()), (std::vector<std::string>{"blocked", "save"}));
    EXPECT_EQ(PrivateStorage::Read("save"), test::Bytes("old"));
}

TEST_F(PrivateStorageTest, TemporaryFilesOfEndedWritersAreRemovedAtTheFirstUse) {
    std::filesystem::create_directories(Folder());
    const std::string dead = test::TemporaryName("0grey.png", test::EndedProcess(), 3);
    const std::string live = test::TemporaryName("0grey.png", ::getpid(), 9);
    // These files are put in place directly because a call to Write would already count as the
    // first use and sweep the folder too early.
    test::WriteText(Folder() / dead, "half a pict");
    test::WriteText(Folder() / live, "being written");
    test::WriteText(Folder() / "0grey.png", "kept");
    // Any use of the folder sweeps it first, a read as much as a write.
    EXPECT_EQ(PrivateStorage::Read("0grey.png"), test::Bytes("kept"));
    EXPECT_EQ(test::FileNames(Folder()), (std::vector<std::string>{live, "0grey.png"}));
}

TEST_F(PrivateStorageTest, AWriteGoesPastTemporaryFilesAnEarlierProcessWithThisIdLeft) {
    // Process ids are reused: a writer killed long ago may have had this process's id and left
    // the very names this process gives next. The next name is found from a probe's.
    std::filesystem::create_directories(Folder());
    // The probe's name ends in the number it was given. If that is 6, the next temporary file of
    // this process would get 7, and the loop below occupies 7, 8 and 9.
    const auto probe = eng::WriteTemporaryFile(Folder(), "probe", test::Bytes("p"));
    ASSERT_TRUE(probe);
    // Removed so that it does not turn up in the final listing; its number stays used.
    std::filesystem::remove(*probe);
    const std::string probeName = probe->filename().string();
    const int next = std::stoi(probeName.substr(probeName.rfind('-') + 1)) + 1;
    std::vector<std::string> expected = {"0grey.png"};
    // Three names in a row are taken, so trying just one more number after a clash would not be
    // enough.
    for (int n = next; n < next + 3; ++n) {
        expected.push_back(test::TemporaryName("0grey.png", ::getpid(), n));
        test::WriteText(Folder() / expected.back(), "left by the earlier process");
    }
    ASSERT_TRUE(PrivateStorage::Write("0grey.png", test::Bytes("new")));
    EXPECT_EQ(PrivateStorage::Read("0grey.png"), test::Bytes("new"));
    // What looks like this process's own is left alone, as a live writer's is.
    std::sort(expected.begin(), expected.end());
    // Sorting is needed because names compare as text: a number 10 comes before a 9, unlike the
    // order in which the loop added them.
    EXPECT_EQ(test::FileNames(Folder()), expected);
}
