// Taking the decorated washroom's picture: what is hidden while it is taken, its size, and where it
// goes when it is saved or shared.
#include <set>

#include "engine/platform/folder_gallery.h"
#include "engine/platform/private_storage.h"
#include "engine/ui/text.h"
#include "tests/game/decoration/decoration_test_support.h"

namespace {

using decotest::DecorationTest;
using decotest::PictureColour;
using game::DecorationController;

const std::string kScene1 = "Washroom1DressUp";
// The name expected while the fixture's clock is left alone. The test that sets a clock of its own
// expects another one.
const std::string kGalleryName = "2024-03-05_14-07-09.png";
const std::string kShareText = "My Super Cool Wash Room.\nhttps://store.example.org/apps/washroom\n";
// The objects that a capture switches off and on again. The tests check each of them after a
// success and after a failure, because a missed one would leave the player without controls.
const std::vector<std::string> kHidden = {"Canvas/Container", "Canvas/Buttons", "Canvas/SavedNotice"};

// Counts from 0 while the objects are named from 1, so Item(1) is "Item 2".
std::string Item(int i) { return "Canvas/Container/Items/Item " + std::to_string(i + 1); }

// Packs the channels as 0xRRGGBB, so {10, 200, 30} becomes 0x0AC81E. Alpha is left out: colours
// that differ only there count as one.
uint32_t Key(eng::Color32 c) { return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b; }

// Reduces the roughly two million pixels of a full capture to its distinct colours, so each is
// checked once and a stray colour is reported once.
std::set<uint32_t> ColoursIn(const eng::Picture& picture) {
    std::set<uint32_t> colours;
    for (const eng::Color32& c : picture.GetPixels32()) colours.insert(Key(c));
    return colours;
}

class Screenshot : public DecorationTest {
public:
    void SetUp() override {
        DecorationTest::SetUp();
        OpenScene(kScene1);
    }
    eng::Text* Notice() { return Find("Canvas/SavedNotice")->GetComponent<eng::Text>(); }
    // Puts the capture's corner marker at a screen point (canvas units are pixels at this size).
    void PlaceMaxPoint(eng::Vec2 screen) {
        // With both anchors in the lower-left corner, the anchored position is measured from
        // there, and the marker's coordinates equal the screen point passed in.
        eng::RectTransform* rt = Find("Canvas/MaxPoint")->rectTransform();
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetAnchoredPosition(screen);
    }
    // An ASSERT cannot be used in a function that returns a value, so a failed decode is recorded
    // here and gives a null picture. Callers must check for null before using it.
    std::shared_ptr<eng::Picture> Decode(const std::vector<uint8_t>& png) {
        std::string error;
        auto picture = eng::DecodePng(png, &error);
        EXPECT_TRUE(picture) << error;
        return picture;
    }
    // Every colour the picture may hold: the washroom's own pictures and where nothing is drawn.
    static std::set<uint32_t> WashroomColours() {
        // Each picture is painted in one flat colour, so this small set covers a clean washroom.
        // Any pixel of a strip, a button or the notice would bring in a colour from outside the
        // set.
        std::set<uint32_t> allowed;
        for (const char* art : {"art/bg", "art/tub", "art/sink", "art/mirror"}) allowed.insert(Key(PictureColour(art)));
        allowed.insert(Key(decotest::PaintingBackend::kClear));
        return allowed;
    }
};

TEST_F(Screenshot, ASavedPictureLeavesOutTheStripsAndButtonsWhichComeBackAfterwards) {
    // Earlier plays may already have been counted, so the test compares with the number before the
    // tap.
    const int cues = SoundPlays("ScreenShotSound");
    Tap("Canvas/Buttons/Save");
    EXPECT_EQ(SoundPlays("ScreenShotSound"), cues + 1);
    for (const std::string& path : kHidden) EXPECT_FALSE(Active(path)) << path << " is hidden at once";
    // The save spans frames: the controls go off at the tap, stay off while the frame is drawn and
    // taken, and return in the next one together with the saved picture. Bringing them back sooner
    // would put them into the picture.
    Step();
    for (const std::string& path : kHidden) EXPECT_FALSE(Active(path)) << path << " while the frame is taken";
    EXPECT_TRUE(gallery().saved().empty());
    Step();
    ASSERT_EQ(gallery().saved().size(), 1u);
    for (const std::string& path : kHidden) EXPECT_TRUE(Active(path)) << path << " is back";
    EXPECT_FALSE(Active("Canvas/Mask")) << "what was off before stays off";

    const auto& saved = gallery().saved()[0];
    EXPECT_EQ(saved.album, "GlintoraSS");
    EXPECT_EQ(saved.name, kGalleryName);
    auto picture = Decode(saved.png);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 1920);
    EXPECT_EQ(picture->height(), 1080);
    const std::set<uint32_t> allowed = WashroomColours();
    for (uint32_t colour : ColoursIn(*picture)) EXPECT_TRUE(allowed.count(colour)) << "colour " << std::hex << colour;
    // Where the strips and buttons were, the washroom shows.
    for (const std::string& path : {Item(2), std::string("Canvas/Container/Categories/Tub"), std::string("Canvas/Buttons/Save")}) {
        // The capture covers the screen from its lower-left corner at full size, so a screen point
        // is also a pixel position. The point is taken after the controls are back, at the places
        // where they would have shown.
        const eng::Vec2 p = ScreenCentre(path);
        EXPECT_EQ(picture->GetPixel32(static_cast<int>(p.x), static_cast<int>(p.y)), PictureColour("art/bg")) << path;
    }
    // The buttons are drawn again in the frames after.
    Step();
    const auto& drawn = backend.drawnObjects();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "Canvas/Buttons/Save"), drawn.end());
}

TEST_F(Screenshot, TheTextureIsAnRgbPictureOfTheCapturedArea) {
    Tap(Item(1));  // the background changes first
    Step(40);
    Tap("Canvas/Buttons/Save");
    Step(2);
    DecorationController* c = Controller();
    ASSERT_TRUE(c->texture);
    EXPECT_EQ(c->texture->format(), eng::PixelFormat::RGB8);
    EXPECT_EQ(c->texture->width(), 1920);
    EXPECT_EQ(c->texture->height(), 1080);
    // Rows count from the bottom, so this point is near the upper-left corner, where the
    // background is not covered.
    EXPECT_EQ(c->texture->GetPixel32(10, 1000), PictureColour(DecorationController::ItemPath(kScene1, "Background", 1)))
        << "the picture shows the chosen background";
    auto first = c->texture;
    // The notice lasts 120 frames, so 130 let the first save finish completely before the second
    // begins.
    Step(130);
    Tap("Canvas/Buttons/Save");
    Step(2);
    EXPECT_NE(c->texture, first) << "each capture replaces the picture";
}

TEST_F(Screenshot, TheCapturedSizeFollowsTheCornerMarker) {
    struct Case {
        eng::Vec2 marker;
        int width, height;
    };
    // Width and height come from the marker's coordinates one by one: the sign is dropped and the
    // fraction cut off, so 640.7 by 360.2 gives 640 by 360 and -300 gives 300. The picture may be
    // taller than the 1080 rows of the screen.
    const std::vector<Case> cases = {
        {{720, 1100}, 720, 1100},   // above the screen: the rest of the picture is empty
        {{1920, 1080}, 1920, 1080},
        {{640.7f, 360.2f}, 640, 360},  // truncated
        {{-300, 200}, 300, 200},       // the sizes are the absolute coordinates
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.marker.x << ", " << k.marker.y);
        // The recordings are emptied for each case, so a count of one proves that this case saved
        // its picture and entry 0 belongs to it.
        gallery().Clear();
        PlaceMaxPoint(k.marker);
        Step();
        // The routine is started directly, so the marker alone decides the outcome and no button
        // press is involved. The reason "saving" sends the result to the gallery.
        Controller()->StartRoutine(Controller()->GrabScreenShot("saving"));
        Step(3);
        ASSERT_EQ(gallery().saved().size(), 1u);
        auto picture = Decode(gallery().saved()[0].png);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width(), k.width);
        EXPECT_EQ(picture->height(), k.height);
        // Taken from the screen's lower-left corner: the background covers it there.
        EXPECT_EQ(picture->GetPixel32(0, 0), PictureColour("art/bg"));
    }
    // Above the screen nothing was drawn, which an RGB picture keeps as black.
    PlaceMaxPoint({720, 1100});
    Step();
    Controller()->StartRoutine(Controller()->GrabScreenShot("saving"));
    Step(3);
    // The screen fills rows 0 to 1079 of the 1100, so row 1090 lies in the 20 rows with nothing
    // behind them.
    EXPECT_EQ(Controller()->texture->GetPixel32(10, 1090), (eng::Color32{0, 0, 0, 255}));
}

TEST_F(Screenshot, TwoSavesInTheSameSecondKeepBothPicturesInTheDesktopGallery) {
    // The recording gallery is replaced by the one that writes files, because the numbering of
    // equal names shows only on disk.
    eng::Platform::SetGallery(std::make_shared<eng::FolderGallery>());
    Tap("Canvas/Buttons/Save");
    Step(10);
    Tap("Canvas/Buttons/Save");
    Step(10);
    const auto album = data / "gallery" / "GlintoraSS";
    EXPECT_TRUE(std::filesystem::exists(album / kGalleryName));
    // The clock stands still between the saves, so both ask for the same name. The gallery puts "
    // (2)" before the extension of the second and leaves the first file alone.
    EXPECT_TRUE(std::filesystem::exists(album / "2024-03-05_14-07-09 (2).png"));
    int files = 0;
    for (auto& entry : std::filesystem::directory_iterator(album)) files += entry.is_regular_file();
    EXPECT_EQ(files, 2);
    auto records = Records("gallery");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["name"], kGalleryName);
    EXPECT_EQ(records[1]["name"], kGalleryName) << "both ask for the same name";
}

TEST_F(Screenshot, TheGalleryNameComesFromTheClockAtTheSave) {
    // The clock is changed after the scene was opened, so a name made any earlier than the save
    // would carry the wrong time.
    game::PictureClock::Set([] { return game::LocalTime{2025, 12, 31, 23, 59, 58}; });
    Tap("Canvas/Buttons/Save");
    Step(2);
    ASSERT_EQ(gallery().saved().size(), 1u);
    EXPECT_EQ(gallery().saved()[0].name, "2025-12-31_23-59-58.png");
}

TEST_F(Screenshot, TheSavedNoticeShowsForTwoSeconds) {
    eng::Text* notice = Notice();
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->enabled());
    Tap("Canvas/Buttons/Save");
    Step(2);  // saved in this frame
    EXPECT_TRUE(notice->enabled());
    // Two seconds are 120 frames here: the notice is still on after 119 and goes off with the next
    // one.
    Step(119);
    EXPECT_TRUE(notice->enabled());
    Step();
    EXPECT_FALSE(notice->enabled());
}

TEST_F(Screenshot, ASecondSaveWithinTwoSecondsShowsTheNoticeAgainAndTheFirstTimerHidesIt) {
    eng::Text* notice = Notice();
    Tap("Canvas/Buttons/Save");
    Step(2);  // the first save's notice: hidden 120 frames from here
    Step(58);
    Tap("Canvas/Buttons/Save");
    Step(2);  // 62 frames after the first save
    EXPECT_TRUE(notice->enabled());
    EXPECT_EQ(gallery().saved().size(), 2u);
    // Counted from the first save, 62 + 57 is frame 119, the last with the notice on. Frame 120 is
    // where the first timer runs out and switches it off, although the second save is only 58
    // frames old.
    Step(57);
    EXPECT_TRUE(notice->enabled());
    Step();
    EXPECT_FALSE(notice->enabled()) << "the first save's timer";
    // This reaches frame 180, and nothing has switched the notice on again in the meantime.
    Step(60);
    EXPECT_FALSE(notice->enabled());
}

TEST_F(Screenshot, ASharedPictureIsWrittenAndHandedToTheShareSheetWithTheStoreLink) {
    const int cues = SoundPlays("ScreenShotSound");
    Tap("Canvas/Buttons/Share");
    EXPECT_EQ(SoundPlays("ScreenShotSound"), cues + 1);
    Step(3);
    ASSERT_EQ(shares().shared().size(), 1u);
    const auto& share = shares().shared()[0];
    // The sheet receives a path and not the bytes, so the file has to be written before the sheet
    // is called. Reading it back below checks the very picture that was shared.
    EXPECT_EQ(share.filePath, eng::PrivateStorage::Folder().string() + "/screenshot.png");
    EXPECT_EQ(share.subject, "Glintora");
    EXPECT_EQ(share.text, kShareText);
    auto bytes = eng::PrivateStorage::Read("screenshot.png");
    ASSERT_TRUE(bytes);
    auto picture = Decode(*bytes);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 1920);
    EXPECT_EQ(picture->height(), 1080);
    const std::set<uint32_t> allowed = WashroomColours();
    for (uint32_t colour : ColoursIn(*picture)) EXPECT_TRUE(allowed.count(colour)) << "colour " << std::hex << colour;
    // Saving and sharing are separate outcomes of one capture: a share adds nothing to the gallery
    // and shows no notice of a save.
    EXPECT_TRUE(gallery().saved().empty());
    EXPECT_FALSE(Notice()->enabled());
    for (const std::string& path : kHidden) EXPECT_TRUE(Active(path)) << path;
}

TEST_F(Screenshot, SharingTwiceReplacesThePictureAndSharesTheNewOne) {
    Tap("Canvas/Buttons/Share");
    Step(3);
    ASSERT_EQ(shares().shared().size(), 1u);
    Tap("ShareSheet/Panel/Close");  // the game's sheet covers the scene until it is closed
    Tap(Item(4));  // a new background
    Step(40);
    Tap("Canvas/Buttons/Share");
    Step(3);
    ASSERT_EQ(shares().shared().size(), 2u);
    // Both shares use one file name, so the file can only hold the latest picture. The background
    // of item 4 proves that the second capture replaced the first.
    auto picture = Decode(*eng::PrivateStorage::Read("screenshot.png"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetPixel32(10, 1000), PictureColour(DecorationController::ItemPath(kScene1, "Background", 4)));
}

TEST_F(Screenshot, AnotherReasonOnlyCaptures) {
    // The reason decides what happens after the capture. One that is neither a save nor a share
    // still fills the texture and brings the controls back, but the picture goes nowhere.
    Controller()->StartRoutine(Controller()->GrabScreenShot("looking"));
    Step(3);
    ASSERT_TRUE(Controller()->texture);
    EXPECT_EQ(Controller()->texture->width(), 1920);
    EXPECT_TRUE(gallery().saved().empty());
    EXPECT_TRUE(shares().shared().empty());
    EXPECT_FALSE(Notice()->enabled());
    for (const std::string& path : kHidden) EXPECT_TRUE(Active(path)) << path;
}

TEST_F(Screenshot, WithoutAFrameOrAnAreaNothingIsSavedAndTheButtonsComeBack) {
    // Each row damages one thing the capture needs and names a part of the message expected for
    // it. The function gets the fixture as an argument because the table's lambdas capture
    // nothing.
    struct Case {
        const char* name;
        std::function<void(Screenshot&)> spoil;
        const char* logged;
    };
    // A marker at the corner gives an area of 0 x 0. The far one is reported as 0 x 500: the huge
    // width counts as 0 while the height is kept, so one bad side is enough to refuse the picture.
    const std::vector<Case> cases = {
        {"nothing draws", [](Screenshot&) { eng::Renderer::Install(nullptr); }, "could not be captured"},
        {"the marker at the corner", [](Screenshot& t) { t.PlaceMaxPoint({0, 0}); }, "0 x 0"},
        {"the marker far away", [](Screenshot& t) { t.PlaceMaxPoint({1e9f, 500}); }, "0 x 500"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Messages of the previous row are dropped, so the text found below was logged by this
        // one.
        logged.clear();
        k.spoil(*this);
        Step();
        Tap("Canvas/Buttons/Save");
        Step(5);
        EXPECT_TRUE(gallery().saved().empty());
        EXPECT_FALSE(Notice()->enabled());
        EXPECT_TRUE(Logged(k.logged));
        // A capture that fails must still bring the controls back. The tap on Share that follows
        // depends on it too.
        for (const std::string& path : kHidden) EXPECT_TRUE(Active(path)) << path;
        Tap("Canvas/Buttons/Share");
        Step(5);
        EXPECT_TRUE(shares().shared().empty()) << "no picture of the whole screen in its place";
        // Both repairs run after every row, whichever of the two was damaged, so the next one
        // starts with a working renderer and the full area.
        eng::Renderer::Install(&backend);
        PlaceMaxPoint({1920, 1080});
    }
}

}  // namespace
