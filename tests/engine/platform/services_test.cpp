/*
 * Exercises the device services that the program reaches through Platform: saving pictures,
 * sharing, opening links and asking which apps are installed. The recording backends check a
 * request, keep it in memory and write a trace record, so tests compare those lists with what was
 * asked; FolderGallery writes real PNG files instead. Refused or failed requests must leave a log
 * line but no trace record. Platform holds its backends for the whole process, so a test that
 * installs its own gallery puts the recording one back before it ends.
 */
#include <gtest/gtest.h>

#include "engine/platform/data_dirs.h"
#include "engine/platform/folder_gallery.h"
#include "engine/platform/platform.h"
#include "engine/platform/recording_services.h"
#include "engine/render/png_codec.h"
#include "test_support.h"

using eng::Platform;

namespace {

// The shade serves as a marker: it is written to one pixel, so a decoded file tells which call
// produced it.
std::vector<uint8_t> SomePng(uint8_t shade) {
    eng::Picture picture(2, 2);
    picture.SetPixel32(0, 0, {shade, shade, shade, 255});
    return eng::EncodePng(picture);
}

}  // namespace

TEST(Platform, ServicesDefaultToRecordingBackendsAndNullRestoresThem) {
    Platform::UseRecordingBackends();
    // Casting a pointer yields null for a wrong type, which turns a mismatch into a failed check
    // instead of an exception.
    EXPECT_NE(dynamic_cast<eng::RecordingGallery*>(&Platform::gallery()), nullptr);
    EXPECT_NE(dynamic_cast<eng::RecordingShareSheet*>(&Platform::shareSheet()), nullptr);
    EXPECT_NE(dynamic_cast<eng::RecordingLinkOpener*>(&Platform::linkOpener()), nullptr);
    EXPECT_NE(dynamic_cast<eng::RecordingInstalledApps*>(&Platform::installedApps()), nullptr);

    // The folder need not exist, because this gallery is only installed and compared by address,
    // never asked to save.
    auto gallery = std::make_shared<eng::FolderGallery>("/nowhere");
    Platform::SetGallery(gallery);
    EXPECT_EQ(&Platform::gallery(), gallery.get());
    Platform::SetGallery(nullptr);
    EXPECT_NE(dynamic_cast<eng::RecordingGallery*>(&Platform::gallery()), nullptr);
}

TEST(Gallery, SavedPicturesAreRecordedAndTraced) {
    auto gallery = std::make_shared<eng::RecordingGallery>();
    // The test keeps its own pointer to the gallery, so it can look at the recorded pictures after
    // handing it over.
    Platform::SetGallery(gallery);
    test::TraceCapture trace("gallery");
    const auto png = SomePng(10);
    std::string savedName;
    EXPECT_TRUE(Platform::gallery().SaveImage("Washroom", "drawing.png", png, &savedName));
    EXPECT_EQ(savedName, "drawing.png");
    ASSERT_EQ(gallery->saved().size(), 1u);
    EXPECT_EQ(gallery->saved()[0].album, "Washroom");
    EXPECT_EQ(gallery->saved()[0].png, png);
    ASSERT_EQ(trace.records.size(), 1u);
    EXPECT_EQ(trace.records[0]["album"], "Washroom");
    EXPECT_EQ(trace.records[0]["name"], "drawing.png");

    test::LogCapture log;
    // The next request is valid in itself, so the missing second record can only be due to the
    // backend's failure.
    gallery->SetResult(false);
    EXPECT_FALSE(Platform::gallery().SaveImage("Washroom", "again.png", png));
    EXPECT_EQ(trace.records.size(), 1u) << "a failed save is not traced as saved";
    Platform::UseRecordingBackends();
}

TEST(Gallery, BadAlbumsNamesAndNonPngBytesAreRefused) {
    eng::RecordingGallery gallery;
    const auto png = SomePng(1);
    // Each case has a single fault and is otherwise valid, so a refusal points to the rule being
    // tested. The last two show that the bytes are checked too: empty data and data with another
    // format's header are both turned away.
    struct Case {
        std::string album, name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"../escape", "a.png", png},
        {"album", "../../a.png", png},
        {"", "a.png", png},
        {"album", "", png},
        {"album", "a/b.png", png},
        {"album", "a.png", {}},
        {"album", "a.png", test::Bytes("GIF89a not a png")},
    };
    for (const Case& c : cases) {
        test::LogCapture log;
        EXPECT_FALSE(gallery.SaveImage(c.album, c.name, c.bytes)) << c.album << "/" << c.name;
        EXPECT_EQ(log.lines.size(), 1u) << c.album << "/" << c.name;
    }
    EXPECT_TRUE(gallery.saved().empty());
}

TEST(FolderGallery, NeverOverwritesAndNumbersTheNewName) {
    test::TempDir dir;
    eng::FolderGallery gallery(dir.path());
    test::TraceCapture trace("gallery");
    std::vector<std::string> used;
    // Same album and same name three times; only the shade differs, which lets the files be told
    // apart afterwards.
    for (uint8_t shade : {1, 2, 3}) {
        std::string savedName;
        ASSERT_TRUE(gallery.SaveImage("My Washroom", "picture.png", SomePng(shade), &savedName));
        used.push_back(savedName);
    }
    // The first file keeps the plain name and counts as number one, so numbering starts at 2.
    EXPECT_EQ(used, (std::vector<std::string>{"picture.png", "picture (2).png", "picture (3).png"}));
    const auto album = dir / "My Washroom";
    // A space sorts before a dot, which puts the numbered names ahead of picture.png.
    EXPECT_EQ(test::FileNames(album), (std::vector<std::string>{"picture (2).png", "picture (3).png", "picture.png"}));
    auto first = eng::LoadPng(album / "picture.png", nullptr);
    auto third = eng::LoadPng(album / "picture (3).png", nullptr);
    ASSERT_TRUE(first && third);
    // Shade 1 under the plain name proves that the later saves did not replace the first picture.
    EXPECT_EQ(first->GetPixel32(0, 0).r, 1);
    EXPECT_EQ(third->GetPixel32(0, 0).r, 3);
    ASSERT_EQ(trace.records.size(), 3u);
    // The trace keeps both names: the one asked for and the one the file really received.
    EXPECT_EQ(trace.records[2]["name"], "picture.png");
    EXPECT_EQ(trace.records[2]["file"], "picture (3).png");
}

TEST(FolderGallery, ASaveRemovesTemporaryFilesThatEndedWritersLeftInTheAlbum) {
    test::TempDir dir;
    const auto album = dir / "Album";
    std::filesystem::create_directories(album);
    // Both leftovers belong to other pictures than the one saved below, so the sweep has to cover
    // the whole album and not just the name in hand.
    const std::string dead = test::TemporaryName("old.png", test::EndedProcess(), 1);
    const std::string live = test::TemporaryName("now.png", ::getpid(), 2);
    test::WriteText(album / dead, "half");
    test::WriteText(album / live, "being written");
    test::WriteText(album / "old.png", "kept");
    eng::FolderGallery gallery(dir.path());
    ASSERT_TRUE(gallery.SaveImage("Album", "new.png", SomePng(4)));
    EXPECT_EQ(test::FileNames(album), (std::vector<std::string>{live, "new.png", "old.png"}));
}

TEST(FolderGallery, NumberedNamesGoBeforeTheExtension) {
    // The number goes before the last dot only, so shot.2024.png keeps its middle part. A dot at
    // the very start does not begin an extension, so .png gets its number at the end.
    const std::pair<const char*, const char*> cases[] = {
        {"a.png", "a (4).png"},
        {"shot.2024.png", "shot.2024 (4).png"},
        {"noextension", "noextension (4)"},
        {".png", ".png (4)"},
    };
    for (auto [name, numbered] : cases) EXPECT_EQ(eng::NumberedFileName(name, 4), numbered);
    // Number 1 leaves the name as it is, in line with the first save of a name getting no number.
    EXPECT_EQ(eng::NumberedFileName("a.png", 1), "a.png");
}

TEST(FolderGallery, UsesTheCurrentGalleryFolderAndReportsFailures) {
    test::TempDir dir;
    eng::DataDirs::UseRoot(dir.path());
    // Built without a folder, the gallery saves to the gallery folder under the data root set
    // above.
    eng::FolderGallery gallery;
    ASSERT_TRUE(gallery.SaveImage("Album", "x.png", SomePng(5)));
    EXPECT_TRUE(std::filesystem::exists(dir / "gallery/Album/x.png"));

    // A file where the album folder should be.
    test::WriteText(dir / "gallery/Blocked", "");
    test::LogCapture log;
    EXPECT_FALSE(gallery.SaveImage("Blocked", "x.png", SomePng(5)));
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(test::FileNames(dir / "gallery"), (std::vector<std::string>{"Album", "Blocked"}));
    // The failed picture must not end up in another album either.
    EXPECT_EQ(test::FileNames(dir / "gallery/Album"), std::vector<std::string>{"x.png"});
}

TEST(LinkOpener, OnlyHttpsLinksAreOpened) {
    // The scheme is matched without regard to case, and a host outside ASCII is accepted as long
    // as it is valid UTF-8.
    const char* opened[] = {"https://example.org", "https://example.org/privacy?lang=de#top", "HTTPS://EXAMPLE.ORG/",
                            "https://例え.jp/"};
    // Beyond other schemes, the list holds links with no host, with white space or a control
    // character, and with broken UTF-8. The length 22 counts the 20 characters up to the last
    // slash, the zero byte and the x; without it the text would end at the zero and be a valid
    // link.
    const std::string refused[] = {"http://example.org",
                                   "ftp://example.org",
                                   "file:///etc/passwd",
                                   "javascript:alert(1)",
                                   "https://",
                                   "https:///path",
                                   "https:example.org",
                                   " https://example.org",
                                   "https://example.org/a b",
                                   "https://example.org/\n",
                                   std::string("https://example.org/\0x", 22),
                                   "https://bad\xff.org",
                                   "",
                                   "market://details?id=x"};
    eng::RecordingLinkOpener links;
    test::TraceCapture trace("link");
    for (const char* url : opened) EXPECT_TRUE(links.Open(url)) << url;
    for (const std::string& url : refused) {
        test::LogCapture log;
        EXPECT_FALSE(links.Open(url)) << url;
        EXPECT_TRUE(log.Contains("only https")) << url;
    }
    // Comparing the whole list checks three things at once: refused links are not recorded, the
    // order is kept, and the text is passed on unchanged, capitals included.
    EXPECT_EQ(links.opened(), std::vector<std::string>(std::begin(opened), std::end(opened)));
    ASSERT_EQ(trace.records.size(), std::size(opened));
    EXPECT_EQ(trace.records[1]["url"], opened[1]);
}

TEST(LinkOpener, OnlyExistingFoldersAreOpenedAsFileLinks) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "Pictures/Glintora SS");
    test::WriteText(dir / "Pictures/a.png", "");
    eng::RecordingLinkOpener links;
    test::TraceCapture trace("link");
    EXPECT_TRUE(links.OpenFolder(dir / "Pictures/Glintora SS"));
    // A plain file, a path that does not exist and an empty path are all refused with the same
    // reason.
    for (const std::filesystem::path& refused : {dir / "Pictures/a.png", dir / "gone", std::filesystem::path()}) {
        test::LogCapture log;
        EXPECT_FALSE(links.OpenFolder(refused)) << refused;
        EXPECT_TRUE(log.Contains("it is not a folder")) << refused;
    }
    ASSERT_EQ(links.opened().size(), 1u);
    EXPECT_EQ(links.opened()[0], eng::FileUrl(dir / "Pictures/Glintora SS"));
    // Only the end is compared, since the temporary folder's own path differs from run to run. The
    // space in the name must arrive as %20.
    EXPECT_TRUE(links.opened()[0].ends_with("/Pictures/Glintora%20SS")) << links.opened()[0];
    ASSERT_EQ(trace.records.size(), 1u);
    EXPECT_EQ(trace.records[0]["url"], links.opened()[0]);
}

TEST(ShareSheet, SharesAreRecordedAndTraced) {
    eng::RecordingShareSheet sheet;
    test::TraceCapture trace("share");
    std::string kept;
    EXPECT_TRUE(sheet.Share("/tmp/picture.png", "My washroom", "Look what I made!", &kept));
    EXPECT_EQ(kept, "/tmp/picture.png") << "a share sheet that keeps no copy leaves the picture where it is";
    ASSERT_EQ(sheet.shared().size(), 1u);
    EXPECT_EQ(sheet.shared()[0].subject, "My washroom");
    ASSERT_EQ(trace.records.size(), 1u);
    EXPECT_EQ(trace.records[0]["file"], "/tmp/picture.png");
    EXPECT_EQ(trace.records[0]["subject"], "My washroom");
    EXPECT_EQ(trace.records[0]["text"], "Look what I made!");

    test::LogCapture log;
    // Three separate reasons to fail: no file path, text that is not UTF-8, and a backend told to
    // fail. The backend is switched last, because otherwise the first two would fail whatever the
    // checks did.
    EXPECT_FALSE(sheet.Share("", "s", "t"));
    EXPECT_FALSE(sheet.Share("/tmp/a.png", "s", "bad\xfe"));
    sheet.SetResult(false);
    EXPECT_FALSE(sheet.Share("/tmp/a.png", "s", "t"));
    EXPECT_EQ(log.lines.size(), 3u);
    EXPECT_EQ(trace.records.size(), 1u);
}

TEST(InstalledApps, OnlyExactPackageIdsMatch) {
    eng::RecordingInstalledApps apps;
    EXPECT_FALSE(apps.IsInstalled("com.studio.paint"));
    apps.SetInstalled({"com.studio.paint"});
    EXPECT_TRUE(apps.IsInstalled("com.studio.paint"));
    // Near misses by capital letter, trailing space, missing end, extra character and empty text;
    // a comparison by prefix or without case would let some of them through.
    for (const char* near : {"com.studio.Paint", "com.studio.paint ", "com.studio", "com.studio.paint2", ""})
        EXPECT_FALSE(apps.IsInstalled(near)) << near;
    // Two single questions and five from the loop make 7, so questions answered with no are
    // recorded as well.
    EXPECT_EQ(apps.queries().size(), 7u);
}
