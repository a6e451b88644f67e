// The desktop's gallery and share sheet: one shared picture is kept in the album next to the saved
// ones, replaced by each share.
#include <algorithm>
#include <fstream>

#include "engine/core/file_io.h"
#include "engine/platform/desktop_share_sheet.h"
#include "engine/platform/folder_gallery.h"
#include "game/decoration/desktop_picture_services.h"
#include "tests/game/decoration/decoration_test_support.h"

namespace {

using decotest::TempDir;
using eng::DesktopShareSheet;

// The shade goes into the green channel of a single pixel, so pictures made with different shades
// encode to different bytes. The tests can then tell which picture a file holds by comparing the
// whole file, without decoding it.
std::vector<uint8_t> PngBytes(uint8_t shade = 200) {
    eng::Picture picture(3, 2);
    picture.SetPixel32(1, 1, {10, shade, 30, 255});
    return eng::EncodePng(picture);
}

// The parent folders are made first because an ofstream does not create them. Opening truncates an
// existing file, so writing a new picture under the same name leaves nothing of the old one, and
// binary mode keeps the bytes free of newline translation.
void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class DesktopServices : public ::testing::Test {
protected:
    void SetUp() override {
        // Only messages above or beside Info are collected, so an empty list means that nothing
        // went wrong enough to be reported. The sink captures the fixture itself and must not
        // outlive it.
        eng::SetLogSink([this](eng::LogLevel level, std::string_view text) {
            if (level != eng::LogLevel::Info) logged.emplace_back(text);
        });
    }
    void TearDown() override {
        // The sink is dropped while the fixture still exists. The backends and data folders belong
        // to the whole process, so they are put back here for whichever test runs next.
        eng::SetLogSink({});
        eng::Platform::UseRecordingBackends();
        eng::DataDirs::UseDesktopDefaults();
    }
    std::shared_ptr<eng::FolderGallery> Gallery() { return std::make_shared<eng::FolderGallery>(dir / "Pictures"); }

    TempDir dir;
    std::vector<std::string> logged;
};

TEST_F(DesktopServices, OneSharedCopyIsKeptInTheAlbumAndEachShareReplacesIt) {
    const auto file = dir / "storage" / "screenshot.png";
    DesktopShareSheet sheet(Gallery(), "GlintoraSS");
    const std::string text = "My Super Cool Wash Room.\nhttps://store.example.org/apps/washroom\n";
    const auto album = dir / "Pictures" / "GlintoraSS";
    // A saved picture of the album stays as it is.
    WriteFile(album / "2024-03-05_14-07-09.png", PngBytes(1));
    // The source keeps one name while its content changes each round, so the kept path must stay
    // the same and the bytes must be those of the round just shared.
    for (uint8_t shade : {10, 20, 30}) {
        WriteFile(file, PngBytes(shade));
        std::string kept;
        ASSERT_TRUE(sheet.Share(file.string(), "Glintora", text, &kept));
        EXPECT_EQ(kept, (album / "screenshot.png").string());
        EXPECT_EQ(eng::ReadWholeFile(album / "screenshot.png"), PngBytes(shade)) << "the latest share";
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(album)) names.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so the names are sorted before they are compared
    // with the list.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"2024-03-05_14-07-09.png", "screenshot.png"})) << "no numbered copies";
    EXPECT_EQ(eng::ReadWholeFile(album / "2024-03-05_14-07-09.png"), PngBytes(1));
    // The streamed message is evaluated only when the check fails, and then the list has a first
    // entry, so front() is not reached on an empty vector.
    EXPECT_TRUE(logged.empty()) << logged.front();
}

TEST_F(DesktopServices, FileUrlsEscapeEverythingButPlainPathCharacters) {
    struct Case {
        const char* path;
        const char* url;
    };
    // Escaping works on bytes: the two UTF-8 bytes of one accented letter become %C3%A4. Slashes,
    // letters, digits, dots, hyphens and underscores stay as they are, while brackets and colons
    // do not. The last row shows that ".." is resolved before the URL is built.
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

TEST_F(DesktopServices, WithoutACopyTheFileItselfIsWhereThePictureIsAndAMissingFileSharesNothing) {
    const auto file = dir / "storage" / "screenshot.png";
    WriteFile(file, PngBytes());
    WriteFile(dir / "Pictures" / "GlintoraSS", {'x'});  // a file where the album folder should be
    DesktopShareSheet sheet(Gallery(), "GlintoraSS");
    std::string kept;
    // A failed copy does not fail the share. The returned path falls back to the file that was
    // handed in, so a caller can still say where the picture is.
    EXPECT_TRUE(sheet.Share(file.string(), "Glintora", "text", &kept));
    EXPECT_EQ(kept, file.string());
    EXPECT_EQ(logged.size(), 2u) << "the album cannot be made, and so no copy was kept";

    EXPECT_FALSE(sheet.Share((dir / "storage" / "gone.png").string(), "Glintora", "text", &kept));
    EXPECT_EQ(kept, file.string()) << "untouched by a failed share";
}

TEST_F(DesktopServices, TheProgramsInstallerPutsTheDesktopGalleryAndShareSheetInPlace) {
    EXPECT_TRUE(dynamic_cast<eng::RecordingGallery*>(&eng::Platform::gallery())) << "tests start on recordings";
    // The data root moves into the temporary folder before the services are installed and used, so
    // the picture saved below lands there and is removed from no real gallery.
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
