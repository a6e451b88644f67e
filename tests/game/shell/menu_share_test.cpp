// Sharing a picture: the file written to private storage and what the share sheet is given.
#include "engine/core/world.h"
#include "engine/platform/private_storage.h"
#include "engine/render/png_codec.h"
#include "engine/render/screen_capture.h"
#include "game/shell/share_updated.h"
#include "tests/game/shell/menu_test_support.h"

namespace {

using game::ShareUpdated;

// The whole text a share must carry, trailing newline included. The link has to match storeLink in
// the fixture settings.
const std::string kText = "My Super Cool Wash Room.\nhttps://store.example.org/apps/washroom\n";

// Runs ShareUpdated on a bare object, without loading a scene. A share puts a PNG into private
// storage while a routine keeps checking for the file and then passes its path to the share sheet,
// so a test has to step frames between asking and looking.
class Share : public menutest::MenuTest {
protected:
    ShareUpdated* MakeSharer() { return eng::World::Create("Menu")->AddComponent<ShareUpdated>(); }
    // RGB8 stores no alpha, so a colour that is compared after reading the file back needs alpha
    // 255.
    static std::shared_ptr<eng::Picture> Picture(int w, int h, eng::Color32 c) {
        auto p = std::make_shared<eng::Picture>(w, h, eng::PixelFormat::RGB8);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) p->SetPixel32(x, y, c);
        return p;
    }
    // Gives null after recording a failure, so callers assert on the result before using it.
    std::shared_ptr<eng::Picture> SharedFile(const std::string& name = "screenshot.png") {
        std::string error;
        auto p = eng::LoadPng(eng::PrivateStorage::Folder() / name, &error);
        EXPECT_TRUE(p) << error;
        return p;
    }
    std::string SharedPath(const std::string& name = "screenshot.png") const {
        return eng::PrivateStorage::Folder().string() + "/" + name;
    }
};

TEST_F(Share, AGivenPictureIsWrittenAndSharedWithTheSubjectAndStoreLink) {
    ShareUpdated* sharer = MakeSharer();
    Step();
    sharer->ShareScreenshotWithText(Picture(32, 20, {200, 10, 10, 255}));
    Step(3);  // the file check runs every 0.05 s
    ASSERT_EQ(shares().shared().size(), 1u);
    EXPECT_EQ(shares().shared()[0].filePath, SharedPath());
    EXPECT_EQ(shares().shared()[0].subject, "Glintora");
    EXPECT_EQ(shares().shared()[0].text, kText);
    auto file = SharedFile();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->width(), 32);
    EXPECT_EQ(file->height(), 20);
    // The last pixel of the 32 by 20 picture, which shows that the image was written through to
    // its far corner.
    EXPECT_EQ(file->GetPixel32(31, 19), (eng::Color32{200, 10, 10, 255}));
    // Half a second is about ten check intervals, enough for a routine that failed to stop to
    // share again.
    Step(30);
    EXPECT_EQ(shares().shared().size(), 1u) << "one share sheet per share";
}

TEST_F(Share, WithoutAPictureTheScreenIsCapturedAtTheEndOfTheFrameAndReplacesTheOldFile) {
    // Differs from the 8 by 8 picture shared first, so the size alone tells the capture from the
    // old file.
    eng::Input::SetScreenSize(64, 48);
    ShareUpdated* sharer = MakeSharer();
    Step();
    // An earlier share left its picture; it must not be offered in place of the new capture.
    sharer->ShareScreenshotWithText(Picture(8, 8, {1, 2, 3, 255}));
    Step(3);
    ASSERT_EQ(shares().shared().size(), 1u);

    // Asked for during a frame, as a button handler does.
    auto* hook = eng::World::Create("Hook")->AddComponent<menutest::FrameHook>();
    hook->update = [&] {
        sharer->ShareScreenshotWithText(nullptr);
        hook->update = nullptr;
        EXPECT_FALSE(eng::PrivateStorage::Exists("screenshot.png")) << "the old picture is gone at once";
    };
    Step();
    EXPECT_EQ(eng::ScreenCapture::PendingCount(), 0) << "served at the end of the frame it was asked for";
    auto file = SharedFile();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->width(), 64);
    EXPECT_EQ(file->height(), 48);
    EXPECT_EQ(file->GetPixel32(10, 10), backend.colour);
    EXPECT_EQ(shares().shared().size(), 1u) << "the share waits for the next file check";
    // Three frames make up the 0.05 s interval. The single step before them produced the file but
    // left the count at one.
    Step(3);
    ASSERT_EQ(shares().shared().size(), 2u);
    EXPECT_EQ(shares().shared()[1].filePath, SharedPath());
    EXPECT_EQ(shares().shared()[1].text, kText);
}

TEST_F(Share, NothingIsSharedWhileTheFileIsMissingAndLeavingTheSceneEndsTheWait) {
    eng::Renderer::Install(nullptr);  // no frames are drawn, so the capture is never served
    ShareUpdated* sharer = MakeSharer();
    Step();
    sharer->ShareScreenshotWithText(nullptr);
    // Two seconds is about forty checks, none of which may share or give up.
    Step(120);
    EXPECT_TRUE(shares().shared().empty());
    EXPECT_EQ(eng::Routines::Count(), 1) << "still waiting for the file";
    eng::World::Destroy(&sharer->gameObject());
    // The routine is counted again only after another frame, when the destroyed object must have
    // taken its wait with it.
    Step();
    EXPECT_EQ(eng::Routines::Count(), 0);
}

TEST_F(Share, AFileNameThatLeadsOutOfPrivateStorageIsRefused) {
    ShareUpdated* sharer = MakeSharer();
    Step();
    // A parent folder, a subfolder and no name at all: only a plain file name is accepted.
    for (const char* name : {"../screenshot.png", "sub/screenshot.png", ""}) {
        sharer->ScreenshotName = name;
        sharer->ShareScreenshotWithText(Picture(4, 4, {9, 9, 9, 255}));
    }
    Step(10);
    EXPECT_TRUE(shares().shared().empty());
    // The refusal comes before any writing, so both paths must still be absent after all three
    // names.
    EXPECT_FALSE(std::filesystem::exists(data / "screenshot.png"));
    EXPECT_FALSE(std::filesystem::exists(data / "storage"));
    EXPECT_TRUE(Logged("ShareUpdated: refused the file name \"../screenshot.png\""));
}

TEST_F(Share, AnotherFileNameFromTheSceneIsUsed) {
    ShareUpdated* sharer = MakeSharer();
    sharer->ScreenshotName = "menu.png";
    Step();
    sharer->ShareScreenshotWithText(Picture(4, 4, {9, 9, 9, 255}));
    Step(3);
    ASSERT_EQ(shares().shared().size(), 1u);
    EXPECT_EQ(shares().shared()[0].filePath, SharedPath("menu.png"));
    // The scene's name replaces the default one; the picture is not written under both.
    EXPECT_FALSE(eng::PrivateStorage::Exists("screenshot.png"));
}

}  // namespace
