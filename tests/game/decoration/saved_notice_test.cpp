// What a player sees of a save: the flash, the picture flying into the gallery icon, and the card
// that says where the picture went; and that the picture saved is the one taken, as before.
#include "engine/platform/folder_gallery.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/decoration/saved_notice.h"
#include "tests/game/decoration/decoration_test_support.h"

namespace {

using decotest::DecorationTest;
using game::SavedNotice;

class SavedPicture : public DecorationTest {
public:
    void SetUp() override {
        DecorationTest::SetUp();
        OpenScene("Washroom1DressUp");
    }
    // A part of the save's show under the scene's canvas, or nullptr once it is gone.
    static eng::GameObject* Part(const char* name) {
        eng::GameObject* canvas = Find("Canvas");
        for (int i = 0; canvas && i < canvas->childCount(); ++i)
            if (eng::GameObject* c = canvas->child(i); c && c->name == name) return c;
        return nullptr;
    }
    static eng::GameObject* Card() { return Part(SavedNotice::kCardName); }
    static eng::GameObject* Flying() { return Part(SavedNotice::kFlyingName); }
    static eng::GameObject* Flash() { return Part(SavedNotice::kFlashName); }
    static eng::GameObject* Icon() { return Card() ? Card()->child(0) : nullptr; }
    static std::string Where() {
        eng::GameObject* where = Card() ? Card()->child(1) : nullptr;
        auto* text = where ? where->GetComponent<eng::Text>() : nullptr;
        return text ? text->text : "";
    }
};

TEST_F(SavedPicture, ASaveFlashesFliesThePictureIntoTheGalleryAndShowsWhereItWent) {
    eng::Platform::SetGallery(std::make_shared<eng::FolderGallery>());
    ASSERT_TRUE(Card()) << "the card is ready from the start";
    EXPECT_FALSE(Card()->activeSelf());
    auto* notice = Find("Canvas/SavedNotice")->GetComponent<eng::Text>();
    EXPECT_EQ(notice->text, "Saved to the gallery") << "the scene's text is kept";
    EXPECT_GE(notice->fontSize, 60) << "large enough for a parent to read";

    Tap("Canvas/Buttons/Save");
    Step(2);  // saved in this frame
    ASSERT_EQ(Records("gallery").size(), 1u);
    EXPECT_TRUE(Card()->activeSelf());
    EXPECT_TRUE(notice->enabled());
    const std::string album = (data / "gallery" / "GlintoraSS").string();
    EXPECT_EQ(Where(), "Album \"GlintoraSS\" in your pictures:\n" + SavedNotice::ShortPath(album, getenv("HOME") ? getenv("HOME") : ""));

    // The flash: white over everything, fading within 0.4 s, catching no press.
    ASSERT_TRUE(Flash());
    auto* flash = Flash()->GetComponent<eng::Image>();
    EXPECT_GT(flash->color.a, 0.8f);
    EXPECT_FALSE(flash->raycastTarget);
    // The picture taken shows over the area it came from and shrinks into the icon.
    ASSERT_TRUE(Flying());
    auto* picture = Flying()->GetComponent<eng::Image>();
    ASSERT_TRUE(picture->sprite);
    EXPECT_EQ(picture->sprite->texture()->width(), Controller()->texture->width());
    const eng::Vec3 start = Flying()->transform().position();
    const eng::Vec3 icon = Icon()->transform().position();
    Step(26);  // 0.43 s: on its way
    EXPECT_FALSE(Flash()) << "the flash is over";
    ASSERT_TRUE(Flying());
    const eng::Vec3 mid = Flying()->transform().position();
    EXPECT_LT((mid - icon).Length(), (start - icon).Length());
    EXPECT_LT(Flying()->transform().localScale().x, 1.0f);
    const int dings = SoundPlays("SmallTaskDoneSound");
    Step(20);  // 0.77 s: landed
    EXPECT_FALSE(Flying());
    EXPECT_EQ(SoundPlays("SmallTaskDoneSound"), dings + 1) << "a small cue as it lands";
    EXPECT_GT(Icon()->transform().localScale().x, 1.0f) << "the icon pops";
    Step(20);
    EXPECT_NEAR(Icon()->transform().localScale().x, 1.0f, 1e-4);
    // The card goes with the notice, 2 s after the save.
    Step(120 - 66 - 1);
    EXPECT_TRUE(Card()->activeSelf());
    Step();
    EXPECT_FALSE(notice->enabled());
    EXPECT_FALSE(Card()->activeSelf());
}

TEST_F(SavedPicture, APictureTakenWhileASaveIsShownIsTheSameAsTheFirst) {
    Tap("Canvas/Buttons/Save");
    Step(2);
    Step(10);  // flash, flying picture and card all showing
    ASSERT_TRUE(Card()->activeSelf());
    ASSERT_TRUE(Flying());
    Tap("Canvas/Buttons/Save");
    Step(2);
    ASSERT_EQ(gallery().saved().size(), 2u);
    EXPECT_EQ(gallery().saved()[0].png, gallery().saved()[1].png) << "nothing of the first save is in the second picture";
    EXPECT_TRUE(Card()->activeSelf()) << "and it shows again afterwards";
}

TEST(SavedNoticePath, IsShortenedForAParentToRead) {
    struct Case {
        const char* path;
        const char* home;
        const char* shown;
    };
    const Case cases[] = {
        {"/home/ann/Pictures/GlintoraSS", "/home/ann", "~/Pictures/GlintoraSS"},
        {"/home/ann", "/home/ann", "~"},
        {"/home/anna/Pictures/GlintoraSS", "/home/ann", "/home/anna/Pictures/GlintoraSS"},
        {"/srv/pictures/GlintoraSS", "", "/srv/pictures/GlintoraSS"},
        {"/media/a-very-long-disk-name/users/ann/my pictures/GlintoraSS", "/home/ann",
         ".../ann/my pictures/GlintoraSS"},
        {"GlintoraSS", "/home/ann", "GlintoraSS"},
    };
    for (const Case& c : cases) EXPECT_EQ(SavedNotice::ShortPath(c.path, c.home), c.shown) << c.path;
}

}  // namespace
