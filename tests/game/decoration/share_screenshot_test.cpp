// ShareUpdated's screen pictures: the whole screen shared as a time-stamped file, and clearing the
// pictures made for sharing without touching the colouring progress.
#include <fstream>

#include "engine/platform/private_storage.h"
#include "game/shell/share_updated.h"
#include "tests/game/decoration/decoration_test_support.h"

namespace {

using decotest::DecorationTest;
using game::ShareUpdated;

// Drives ShareUpdated as a player's button presses would and checks what reaches the private
// storage folder and the share service. Screenshot captures the screen and Save_Screenshot takes a
// finished picture; both end in a PNG whose name is the clock's stamp, an underscore and the
// configured name. Saving and sharing take a few frames, so a test calls the method, steps the
// world and then looks at the recorded shares. The storage folder is shared state, and clearing it
// is judged by file names alone.
const std::string kStamped = "05-03-2024_14:07:09_screenshot.png";

class ShareScreen : public DecorationTest {
protected:
    ShareUpdated* MakeSharer() {
        Step();
        return eng::World::Create("Sharer")->AddComponent<ShareUpdated>();
    }
    static std::shared_ptr<eng::Picture> Picture(int w, int h, eng::Color32 c) {
        auto p = std::make_shared<eng::Picture>(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) p->SetPixel32(x, y, c);
        return p;
    }
    static std::string StoragePath(const std::string& name) { return eng::PrivateStorage::Folder().string() + "/" + name; }
};

TEST_F(ShareScreen, ScreenshotSharesTheWholeScreenAsATimeStampedFile) {
    eng::Input::SetScreenSize(320, 200);
    ShareUpdated* sharer = MakeSharer();
    sharer->Screenshot();
    // Sharing does not happen inside the call: Screenshot is given three frames here, while a
    // picture handed straight to Save_Screenshot is given two.
    Step(3);
    ASSERT_EQ(shares().shared().size(), 1u);
    EXPECT_EQ(shares().shared()[0].filePath, StoragePath(kStamped));
    EXPECT_EQ(shares().shared()[0].subject, "Subject goes here");
    EXPECT_EQ(shares().shared()[0].text, "Hello world!");
    auto bytes = eng::PrivateStorage::Read(kStamped);
    ASSERT_TRUE(bytes);
    std::string error;
    auto picture = eng::DecodePng(*bytes, &error);
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(picture->width(), 320);
    EXPECT_EQ(picture->height(), 200);
    EXPECT_EQ(picture->GetPixel32(5, 5), decotest::PaintingBackend::kClear) << "the screen as drawn";
    EXPECT_FALSE(eng::PrivateStorage::Exists("screenshot.png"));
}

TEST_F(ShareScreen, SaveScreenshotWritesThePictureUnderTheClocksNameAndSharesIt) {
    ShareUpdated* sharer = MakeSharer();
    sharer->ScreenshotName = "menu.png";
    sharer->Save_Screenshot(Picture(6, 4, {200, 30, 40, 255}));
    Step(2);
    ASSERT_EQ(shares().shared().size(), 1u);
    EXPECT_EQ(shares().shared()[0].filePath, StoragePath("05-03-2024_14:07:09_menu.png"));
    std::string error;
    auto picture = eng::DecodePng(*eng::PrivateStorage::Read("05-03-2024_14:07:09_menu.png"), &error);
    ASSERT_TRUE(picture) << error;
    // In a 6 by 4 picture (5, 3) is the last column of the last row, so the decoded file must hold
    // the full picture and its exact colour.
    EXPECT_EQ(picture->GetPixel32(5, 3), (eng::Color32{200, 30, 40, 255}));
}

TEST_F(ShareScreen, WithoutAPictureOrAFrameNothingIsWrittenOrShared) {
    ShareUpdated* sharer = MakeSharer();
    sharer->Save_Screenshot(nullptr);
    sharer->Save_Screenshot(Picture(0, 0, {}));
    // With no renderer installed there is no frame to capture, which makes Screenshot take its
    // failure path.
    eng::Renderer::Install(nullptr);
    sharer->Screenshot();
    Step(10);
    EXPECT_TRUE(shares().shared().empty());
    EXPECT_TRUE(eng::PrivateStorage::List().empty());
    EXPECT_TRUE(Logged("Save_Screenshot without a picture"));
    EXPECT_TRUE(Logged("the screen could not be captured"));
    EXPECT_EQ(eng::Routines::Count(), 0) << "nothing waits for a file that never comes";
}

TEST_F(ShareScreen, ClearingRemovesOnlyThePicturesMadeForSharing) {
    ShareUpdated* sharer = MakeSharer();
    struct File {
        const char* name;
        bool removed;
    };
    // The stamped rows carry different dates and names, so removal cannot depend on today's stamp
    // or on the current ScreenshotName. The kept rows come close: "0grey.png" starts with a digit
    // and ends in .png but has no stamp, and "screenshot.png.bak" only begins with a matching
    // name.
    const File files[] = {
        {"screenshot.png", true},
        {"05-03-2024_14:07:09_screenshot.png", true},
        {"01-01-2023_00:00:00_menu.png", true},
        {"0grey.png", false},
        {"7grey.png", false},
        {"notes.txt", false},
        {"picture.png", false},
        {"screenshot.png.bak", false},
    };
    // Three bytes are no valid PNG, so the removals that follow must go by name and cannot rest on
    // decoding the file.
    for (const File& f : files) ASSERT_TRUE(eng::PrivateStorage::Write(f.name, std::vector<uint8_t>{1, 2, 3})) << f.name;
    sharer->Clear_SavedScreenShots();
    for (const File& f : files) EXPECT_EQ(eng::PrivateStorage::Exists(f.name), !f.removed) << f.name;
    // Clearing an empty folder, or twice, is harmless.
    sharer->Clear_SavedScreenShots();
    EXPECT_TRUE(eng::PrivateStorage::Exists("0grey.png"));
}

TEST_F(ShareScreen, TheButtonMethodsCanBeBoundByName) {
    const eng::TypeInfo* type = eng::Registry::Find("ShareUpdated");
    ASSERT_TRUE(type);
    // These names are looked up as text at run time, so renaming a method without its registration
    // shows up here and not at compile time.
    for (const char* method : {"Screenshot", "Clear_SavedScreenShots"}) {
        const eng::MethodInfo* m = type->FindMethod(method);
        ASSERT_TRUE(m) << method;
        EXPECT_EQ(m->arg, eng::ArgKind::None);
    }
}

}  // namespace
