// The desktop's gallery and share sheet: a shared picture is kept in the album next to the saved
// ones, the player is told where it is, and it is opened with the desktop's handler.
#include <fstream>

#include "engine/core/file_io.h"
#include "engine/platform/desktop_share_sheet.h"
#include "engine/platform/folder_gallery.h"
#include "game/decoration/desktop_picture_services.h"
#include "tests/game/decoration/decoration_test_support.h"

namespace {

using decotest::TempDir;
using eng::DesktopShareSheet;

std::vector<uint8_t> PngBytes() {
    eng::Picture picture(3, 2);
    picture.SetPixel32(1, 1, {10, 200, 30, 255});
    return eng::EncodePng(picture);
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct Desktop {
    struct Shown {
        std::string title, message;
    };
    std::vector<Shown> shown;
    std::vector<std::string> opened;
    bool showWorks = true;
    bool openWorks = true;

    DesktopShareSheet::Actions Actions() {
        return {[this](const std::string& title, const std::string& message) {
                    shown.push_back({title, message});
                    return showWorks;
                },
                [this](const std::string& url) {
                    opened.push_back(url);
                    return openWorks;
                }};
    }
};

class DesktopServices : public ::testing::Test {
protected:
    void SetUp() override {
        eng::SetLogSink([this](eng::LogLevel level, std::string_view text) {
            if (level != eng::LogLevel::Info) logged.emplace_back(text);
        });
    }
    void TearDown() override {
        eng::SetLogSink({});
        eng::Platform::UseRecordingBackends();
        eng::DataDirs::UseDesktopDefaults();
    }
    std::shared_ptr<eng::FolderGallery> Gallery() { return std::make_shared<eng::FolderGallery>(dir / "Pictures"); }

    TempDir dir;
    Desktop desktop;
    std::vector<std::string> logged;
};

TEST_F(DesktopServices, ASharedPictureIsKeptShownAndOpenedAndNeverOverwritten) {
    const auto file = dir / "storage" / "screenshot.png";
    WriteFile(file, PngBytes());
    DesktopShareSheet sheet(Gallery(), "GlintoraSS", desktop.Actions());
    const std::string text = "My Super Cool Wash Room.\nhttps://store.example.org/apps/washroom\n";
    ASSERT_TRUE(sheet.Share(file.string(), "Glintora", text));
    ASSERT_TRUE(sheet.Share(file.string(), "Glintora", text));

    const auto album = dir / "Pictures" / "GlintoraSS";
    EXPECT_EQ(eng::ReadWholeFile(album / "screenshot.png"), PngBytes());
    EXPECT_EQ(eng::ReadWholeFile(album / "screenshot (2).png"), PngBytes());
    ASSERT_EQ(desktop.shown.size(), 2u);
    EXPECT_EQ(desktop.shown[0].title, "Glintora");
    EXPECT_EQ(desktop.shown[0].message, "My Super Cool Wash Room.\nhttps://store.example.org/apps/washroom\n\n"
                                        "The picture is here:\n" + (album / "screenshot.png").string());
    ASSERT_EQ(desktop.opened.size(), 2u);
    EXPECT_EQ(desktop.opened[0], eng::FileUrl(album / "screenshot.png"));
    EXPECT_EQ(desktop.opened[1], eng::FileUrl(album / "screenshot (2).png"));
}

TEST_F(DesktopServices, FileUrlsEscapeEverythingButPlainPathCharacters) {
    struct Case {
        const char* path;
        const char* url;
    };
    const Case cases[] = {
        {"/home/kid/Pictures/GlintoraSS/2024-03-05_14-07-09.png",
         "file:///home/kid/Pictures/GlintoraSS/2024-03-05_14-07-09.png"},
        {"/tmp/a b/shot (2).png", "file:///tmp/a%20b/shot%20%282%29.png"},
        {"/s/05-03-2024_14:07:09_screenshot.png", "file:///s/05-03-2024_14%3A07%3A09_screenshot.png"},
        {"/tmp/%;#?&\"'$`\\.png", "file:///tmp/%25%3B%23%3F%26%22%27%24%60%5C.png"},
        {"/tmp/Bild\xc3\xa4.png", "file:///tmp/Bild%C3%A4.png"},
        {"/tmp/x/../y.png", "file:///tmp/y.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(eng::FileUrl(c.path), c.url) << c.path;
}

TEST_F(DesktopServices, WithoutACopyTheFileItselfIsShownAndOpened) {
    const auto file = dir / "storage" / "notes.txt";  // not a picture, so the gallery refuses it
    WriteFile(file, {'h', 'i'});
    DesktopShareSheet sheet(Gallery(), "GlintoraSS", desktop.Actions());
    EXPECT_TRUE(sheet.Share(file.string(), "Glintora", "text"));
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(desktop.opened[0], eng::FileUrl(file));
    EXPECT_FALSE(std::filesystem::exists(dir / "Pictures" / "GlintoraSS" / "notes.txt"));
}

TEST_F(DesktopServices, AMissingFileSharesNothingAndFailedActionsAreReported) {
    DesktopShareSheet sheet(Gallery(), "GlintoraSS", desktop.Actions());
    EXPECT_FALSE(sheet.Share((dir / "storage" / "gone.png").string(), "Glintora", "text"));
    EXPECT_TRUE(desktop.shown.empty());
    EXPECT_TRUE(desktop.opened.empty());

    const auto file = dir / "storage" / "screenshot.png";
    WriteFile(file, PngBytes());
    desktop.showWorks = false;
    EXPECT_TRUE(sheet.Share(file.string(), "Glintora", "text")) << "opened though not shown";
    desktop.openWorks = false;
    EXPECT_FALSE(sheet.Share(file.string(), "Glintora", "text"));
    EXPECT_EQ(desktop.opened.size(), 2u);
}

TEST_F(DesktopServices, TheProgramsInstallerPutsTheDesktopGalleryAndShareSheetInPlace) {
    EXPECT_TRUE(dynamic_cast<eng::RecordingGallery*>(&eng::Platform::gallery())) << "tests start on recordings";
    eng::DataDirs::UseRoot(dir.path());
    game::UseDesktopPictureServices();
    auto* gallery = dynamic_cast<eng::FolderGallery*>(&eng::Platform::gallery());
    ASSERT_TRUE(gallery);
    EXPECT_EQ(gallery->Root(), dir / "gallery") << "it follows the data folders";
    EXPECT_TRUE(dynamic_cast<DesktopShareSheet*>(&eng::Platform::shareSheet()));
    ASSERT_TRUE(eng::Platform::gallery().SaveImage("GlintoraSS", "2024-03-05_14-07-09.png", PngBytes()));
    EXPECT_TRUE(std::filesystem::exists(dir / "gallery" / "GlintoraSS" / "2024-03-05_14-07-09.png"));
}

}  // namespace
