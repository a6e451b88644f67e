#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>

#include "engine/assets/assets_module.h"
#include "engine/assets/content.h"
#include "engine/assets/prefab.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/asset.h"
#include "engine/render/picture.h"
#include "engine/render/picture_decodes.h"
#include "engine/render/mesh.h"
#include "engine/render/sprite.h"
#include "tests/engine/assets/assets_test_support.h"

using namespace eng;
using namespace assets_test;
namespace fs = std::filesystem;

namespace {
// Sets or clears an environment variable for one test and puts the old value back.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvVar() {
        if (m_old) setenv(m_name, m_old->c_str(), 1);
        else unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};
}  // namespace

TEST(Content, RootsAreTheAppsThenTheBuildFolderThenTheSourceContent) {
    Sandbox sandbox({"/app/one", "/app/two"});
    {
        EnvVar env("WR_CONTENT_DIR", "/built/content");
        std::vector<fs::path> expected{"/app/one", "/app/two", "/built/content", fs::path(WR_SOURCE_DIR) / "content"};
        EXPECT_EQ(Content::Roots(), expected);
    }
    {
        EnvVar env("WR_CONTENT_DIR", nullptr);
        std::vector<fs::path> expected{"/app/one", "/app/two", fs::path(WR_BINARY_DIR) / "content",
                                       fs::path(WR_SOURCE_DIR) / "content"};
        EXPECT_EQ(Content::Roots(), expected);
    }
}

TEST(Content, ResolveTakesTheFirstRootThenTheFirstExtension) {
    TempContent first, second;
    first.WritePng("art/bg.png", 2, 2, {});
    second.WritePng("art/bg.png", 3, 3, {});
    second.WritePng("art/only_second.png", 1, 1, {});
    second.Write("sounds/cue.ogg", "x");
    second.Write("sounds/cue.wav", "x");
    Sandbox sandbox({first.root(), second.root()});

    EXPECT_EQ(Content::Resolve("art/bg", {".png"}), first.root() / "art/bg.png");
    EXPECT_EQ(Content::Resolve("art/only_second", {".png"}), second.root() / "art/only_second.png");
    EXPECT_EQ(Content::Resolve("sounds/cue", {".wav", ".ogg"}), second.root() / "sounds/cue.wav");
    EXPECT_EQ(Content::Resolve("art/bg.png"), first.root() / "art/bg.png");
    EXPECT_EQ(Content::Resolve("art/none", {".png"}), std::nullopt);
    // A folder is not a file, even under a name that looks like one.
    fs::create_directories(first.root() / "art/folder.png");
    EXPECT_EQ(Content::Resolve("art/folder", {".png"}), std::nullopt);
    // The same path means the first root's file as an asset too.
    auto picture = Assets::Load<Picture>("art/bg");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 2);
}

TEST(Content, PathsThatCouldLeaveTheContentFoldersAreRefusedWithOneLogLine) {
    // A real file one level above the content root: only the refusal keeps it out of reach.
    TempContent outer;
    outer.WritePng("secret.png", 1, 1, {});
    outer.WritePng("content/art/ok.png", 1, 1, {});
    Sandbox sandbox({outer.root() / "content"});
    const std::string absolute = (outer.root() / "secret").string();
    const std::vector<std::string> bad = {
        "",       "../secret",       "art/../../secret", absolute,  "/etc/passwd",
        "art\\ok", std::string("art/ok\0.png", 11), "C:/art/ok", "art/..",
    };
    for (const std::string& path : bad) {
        SCOPED_TRACE("path: " + Content::Printable(path));
        EXPECT_FALSE(Content::IsSafePath(path));
        LogCapture log;
        EXPECT_EQ(Content::Resolve(path, {".png"}), std::nullopt);
        EXPECT_EQ(Assets::Load<Picture>(path), nullptr);
        EXPECT_EQ(Assets::Load<Sprite>(path), nullptr);
        // One line for the resolve and one for each load, each naming the refusal, none a "missing" file.
        EXPECT_EQ(log.Count({"refused"}), 3) << log.Joined();
        EXPECT_EQ(log.lines().size(), 3u) << log.Joined();
    }
    EXPECT_TRUE(Content::IsSafePath("art/washroom 1/bg"));
    EXPECT_TRUE(Assets::Load<Picture>("art/ok"));
}

TEST(Content, NaturalOrderComparesNumbersByValue) {
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    const Case cases[] = {
        {"2", "10", true},          {"10", "2", false},       {"item2", "item10", true},
        {"item10", "item9b", false}, {"a", "B", true},         {"B", "a", false},
        {"a1b2", "a1b10", true},    {"a", "a1", true},         {"a01", "a1", true},
        {"a1", "a01", false},       {"x", "x", false},         {"99999999999999999999", "100000000000000000000", true},
    };
    for (const Case& c : cases) EXPECT_EQ(NaturalLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST(Content, FolderLoadingTakesEveryPictureDirectlyInItInNaturalOrder) {
    TempContent first, second;
    for (const char* name : {"10", "2", "b", "1"}) first.WritePng(std::string("art/numbers/") + name + ".png", 1, 1, {});
    first.WritePng("art/numbers/sub/3.png", 1, 1, {});
    first.WritePng("art/numbers/.hidden.png", 1, 1, {});
    first.Write("art/numbers/notes.txt", "not a picture");
    first.Write("art/numbers/2.sprite.json", R"({"pixelsPerUnit": 1})");
    // Another root adds its own pictures; a name both have comes from the first root.
    second.WritePng("art/numbers/A.png", 1, 1, {});
    second.WritePng("art/numbers/2.png", 5, 5, {});
    Sandbox sandbox({first.root(), second.root()});

    auto sprites = Assets::LoadAll<Sprite>("art/numbers");
    std::vector<std::string> names;
    for (auto& s : sprites) names.push_back(s->assetPath);
    EXPECT_EQ(names, (std::vector<std::string>{"art/numbers/1", "art/numbers/2", "art/numbers/10", "art/numbers/A",
                                               "art/numbers/b"}));
    ASSERT_EQ(sprites.size(), 5u);
    EXPECT_EQ(sprites[1]->texture()->width(), 1);
    EXPECT_FLOAT_EQ(sprites[1]->pixelsPerUnit(), 1.0f);
    // The folder's assets are the cached ones that loading by path gives.
    EXPECT_EQ(sprites[2], Assets::Load<Sprite>("art/numbers/10"));
    EXPECT_EQ(Assets::LoadAll<Picture>("art/numbers").size(), 5u);
    EXPECT_TRUE(Assets::LoadAll<Sprite>("art/nothing_here").empty());
}

TEST(Content, SpritesUseTheWholePictureUnlessTheirLayoutFileSaysOtherwise) {
    Sandbox sandbox;
    auto dot = Assets::Load<Sprite>("art/dot");
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->rect(), (Rect{0, 0, 4, 2}));
    EXPECT_EQ(dot->normalizedPivot(), (Vec2{0.5f, 0.5f}));
    EXPECT_FLOAT_EQ(dot->pixelsPerUnit(), 100.0f);
    // Pictures are shared between the sprite and the picture asset of the same path.
    EXPECT_EQ(dot->texture(), Assets::Load<Picture>("art/dot"));
    EXPECT_EQ(dot->texture()->GetPixel32(0, 0), (Color32{0, 0, 255, 255}));

    auto tile = Assets::Load<Sprite>("art/tile");
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->rect(), (Rect{4, 0, 4, 4}));
    EXPECT_EQ(tile->normalizedPivot(), (Vec2{0, 0}));
    EXPECT_FLOAT_EQ(tile->pixelsPerUnit(), 4.0f);
    EXPECT_EQ(tile->assetPath, "art/tile");
}

// A run that never draws loads pictures with their size only; their pixels are read from the file
// when something reads them, and a file that is not a picture still gives nothing and one line.
TEST(Content, PicturesOnDemandHaveTheirSizeAtOnceAndTheirPixelsWhenRead) {
    TempContent temp;
    temp.WritePng("art/red.png", 6, 4, {255, 0, 0, 255});
    temp.Write("art/broken.png", "not a picture");
    Sandbox sandbox({temp.root()});
    AssetsModule::SetPixelsOnDemand(true);
    struct Off {
        ~Off() { AssetsModule::SetPixelsOnDemand(false); }
    } off;
    const int64_t before = Picture::LiveBytes();
    auto red = Assets::Load<Sprite>("art/red");
    ASSERT_TRUE(red);
    const std::shared_ptr<Picture>& picture = red->texture();
    EXPECT_EQ(red->rect(), (Rect{0, 0, 6, 4}));
    EXPECT_EQ(picture->width(), 6);
    EXPECT_EQ(picture->height(), 4);
    EXPECT_TRUE(picture->PixelsReleased());
    EXPECT_EQ(Picture::LiveBytes(), before) << "no pixels before something reads them";
    EXPECT_EQ(picture->GetPixel32(5, 3), (Color32{255, 0, 0, 255}));
    EXPECT_FALSE(picture->PixelsReleased());
    EXPECT_EQ(Picture::LiveBytes(), before + 6 * 4 * 4);

    LogCapture log;
    EXPECT_EQ(Assets::Load<Picture>("art/broken"), nullptr);
    EXPECT_EQ(log.Count({"art/broken"}), 1) << log.Joined();
}

// Pictures decoded ahead for a load are held to the decoders' budget: a decode waits while it
// would pass it, and one asked for before its turn is decoded by the call that asks. A picture
// loaded while its decode runs has its size at once and its pixels from that decode when read.
TEST(Content, PicturesDecodedAheadKeepToTheBudgetAndGiveTheirPixelsWhenRead) {
    TempContent temp;
    const Color32 colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    const char* paths[] = {"art/a", "art/b", "art/c"};
    for (int i = 0; i < 3; ++i) temp.WritePng(std::string(paths[i]) + ".png", 64, 32, colours[i]);
    Sandbox sandbox({temp.root()});
    constexpr int64_t kOne = 64 * 32 * 4;
    struct Budget {
        int64_t old = PictureDecodes::HeldBytesBudget();
        ~Budget() { PictureDecodes::SetHeldBytesBudget(old); }
    } budget;
    // Room for one picture and a half: the second waits until the first is taken.
    PictureDecodes::SetHeldBytesBudget(kOne * 3 / 2);
    const int64_t before = Picture::LiveBytes();
    for (const char* path : paths) PictureDecodes::Start(path, temp.root() / (std::string(path) + ".png"));
    for (int i = 0; i < 200 && !PictureDecodes::Finished("art/a"); ++i)
        PictureDecodes::WaitForOne(std::chrono::milliseconds(10));
    ASSERT_TRUE(PictureDecodes::Finished("art/a"));
    PictureDecodes::WaitForOne(std::chrono::milliseconds(50));
    EXPECT_FALSE(PictureDecodes::Finished("art/b"));
    EXPECT_FALSE(PictureDecodes::Finished("art/c"));
    EXPECT_EQ(Picture::LiveBytes(), before + kOne) << "only the first decode is held";

    // The last one is read first: decoded on the spot, while the first still holds the budget.
    auto c = Assets::Load<Picture>("art/c");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->width(), 64);
    EXPECT_EQ(c->height(), 32);
    EXPECT_TRUE(c->PixelsReleased());
    EXPECT_EQ(c->GetPixel32(63, 31), colours[2]);
    EXPECT_FALSE(PictureDecodes::Started("art/c"));
    for (int i = 0; i < 2; ++i) {
        auto p = Assets::Load<Picture>(paths[i]);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->GetPixel32(0, 0), colours[i]) << paths[i];
        EXPECT_FALSE(PictureDecodes::Started(paths[i]));
    }
    c.reset();
    Assets::ClearCache();
    EXPECT_EQ(Picture::LiveBytes(), before);
}

// A picture too big for the atlas is not decoded ahead: its upload reads its file in bands (the
// decode left to it is taken then), and one read before its upload is decoded whole in the call.
// Neither holds the decoders' budget, so the pictures after it decode meanwhile.
TEST(Content, PicturesTooBigForTheAtlasAreLeftToTheirUploadAndStillReadWhenReadFirst) {
    TempContent temp;
    constexpr Color32 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 128};
    temp.WritePng("art/wide.png", PictureDecodes::kBandedSide + 1, 8, kRed);
    temp.WritePng("art/tall.png", 8, PictureDecodes::kBandedSide + 1, kGreen);
    temp.WritePng("art/small.png", 64, 32, kRed);
    Sandbox sandbox({temp.root()});
    struct Budget {
        int64_t old = PictureDecodes::HeldBytesBudget();
        ~Budget() { PictureDecodes::SetHeldBytesBudget(old); }
    } budget;
    PictureDecodes::SetHeldBytesBudget(64 * 32 * 4);
    const int64_t before = Picture::LiveBytes();
    for (const char* path : {"art/wide", "art/tall", "art/small"})
        PictureDecodes::Start(path, temp.root() / (std::string(path) + ".png"));
    EXPECT_TRUE(PictureDecodes::Finished("art/wide")) << "nothing to wait for";
    for (int i = 0; i < 200 && !PictureDecodes::Finished("art/small"); ++i)
        PictureDecodes::WaitForOne(std::chrono::milliseconds(10));
    EXPECT_TRUE(PictureDecodes::Finished("art/small"));
    EXPECT_EQ(Picture::LiveBytes(), before + 64 * 32 * 4) << "only the small one is decoded";

    // Read first: decoded whole on the spot.
    auto wide = Assets::Load<Picture>("art/wide");
    ASSERT_TRUE(wide);
    EXPECT_TRUE(wide->PixelsReleased());
    EXPECT_EQ(wide->width(), PictureDecodes::kBandedSide + 1);
    EXPECT_EQ(wide->GetPixel32(PictureDecodes::kBandedSide, 7), kRed);
    EXPECT_FALSE(PictureDecodes::Started("art/wide"));

    // Its upload's rows: the decode left to it is taken, and the rows come from the file.
    auto tall = Assets::Load<Picture>("art/tall");
    ASSERT_TRUE(tall);
    auto rows = tall->ReadRows();
    ASSERT_TRUE(rows);
    EXPECT_FALSE(PictureDecodes::Started("art/tall"));
    std::vector<uint8_t> band(8 * 4 * 3, 1);
    std::string error;
    ASSERT_TRUE(rows->Read(band, 3, error)) << error;
    for (size_t i = 0; i < band.size(); i += 4)
        EXPECT_EQ((Color32{band[i], band[i + 1], band[i + 2], band[i + 3]}), kGreen) << i;
    EXPECT_TRUE(tall->PixelsReleased());
    // One whose pixels are in memory has no rows to read.
    EXPECT_FALSE(wide->ReadRows());

    PictureDecodes::Drop("art/small");
    EXPECT_FALSE(PictureDecodes::Started("art/small"));
    wide.reset();
    tall.reset();
    Assets::ClearCache();
    EXPECT_EQ(Picture::LiveBytes(), before);
}

TEST(Content, DamagedOrMissingFilesGiveNothingAndOneLineNamingThePath) {
    TempContent temp;
    temp.Write("art/broken.png", "\x89PNG\r\n\x1a\n but then nothing");
    temp.WritePng("art/odd.png", 4, 4, {});
    temp.Write("art/odd.sprite.json", R"({"pivot": [0, 0], "rect": [2, 2, 8, 8]})");
    temp.WritePng("art/garbled.png", 4, 4, {});
    temp.Write("art/garbled.sprite.json", R"({"pivot": "middle"})");
    temp.Write("sounds/noise.wav", "RIFF....WAVEjunk");
    temp.Write("prefabs/half.json", R"({"name": "Half", "children": [)");
    temp.Write("models/flat.mesh.json", R"({"vertices": [[0, 0, 0], [1, 0, 0]], "triangles": [0, 1, 7]})");
    Sandbox sandbox({temp.root()});

    struct Case {
        const char* what;
        std::function<bool()> load;
        const char* path;
    };
    const Case missing[] = {
        {"picture", [] { return Assets::Load<Picture>("art/none") != nullptr; }, "art/none"},
        {"sprite", [] { return Assets::Load<Sprite>("art/none") != nullptr; }, "art/none"},
        {"sound", [] { return Assets::Load<AudioClip>("sounds/none") != nullptr; }, "sounds/none"},
        {"prefab", [] { return Assets::Load<Prefab>("prefabs/none") != nullptr; }, "prefabs/none"},
        {"damaged picture", [] { return Assets::Load<Sprite>("art/broken") != nullptr; }, "art/broken"},
        {"damaged sound", [] { return Assets::Load<AudioClip>("sounds/noise") != nullptr; }, "noise.wav"},
        {"damaged prefab", [] { return Assets::Load<Prefab>("prefabs/half") != nullptr; }, "prefabs/half.json"},
        {"mesh", [] { return Assets::Load<Mesh>("models/none") != nullptr; }, "models/none"},
        {"damaged mesh", [] { return Assets::Load<Mesh>("models/flat") != nullptr; }, "flat.mesh.json"},
    };
    for (const Case& c : missing) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EXPECT_FALSE(c.load());
        EXPECT_EQ(log.lines().size(), 1u) << log.Joined();
        EXPECT_EQ(log.Count({c.path}), 1) << log.Joined();
    }

    // A layout that does not fit or does not read still leaves the picture usable, with a word why.
    for (const char* path : {"art/odd", "art/garbled"}) {
        SCOPED_TRACE(path);
        LogCapture log;
        auto sprite = Assets::Load<Sprite>(path);
        ASSERT_TRUE(sprite);
        EXPECT_EQ(sprite->rect(), (Rect{0, 0, 4, 4}));
        EXPECT_GE(log.Count({path}), 1) << log.Joined();
    }
    LogCapture log;
    Assets::Load<Sprite>("art/garbled");
    EXPECT_TRUE(log.lines().empty()) << "a cached sprite is not read again";
}

TEST(Content, MeshesLoadWithTheirBlendShapes) {
    TempContent temp;
    temp.Write("models/face.mesh.json", R"({"primitive": "quad",
        "blendShapes": [{"name": "Smile", "deltas": [[0, 1, 0], [0, 1, 0], [0, 0, 0], [0, 0, 0]]}]})");
    Sandbox sandbox({temp.root()});
    auto mesh = Assets::Load<Mesh>("models/face");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->vertexCount(), 4);
    EXPECT_EQ(mesh->FindBlendShape("Smile"), 0);
}

TEST(Content, SoundsLoadFromWavFiles) {
    // Only the fixture's sounds: the build's own content folder holds the game's.
    EnvVar env("WR_CONTENT_DIR", "/nonexistent/wr-content");
    Sandbox sandbox;
    auto clip = Assets::Load<AudioClip>("sounds/beep");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->format(), AudioFormat::Wav);
    EXPECT_NEAR(clip->length(), 0.1f, 1e-4f);
    EXPECT_EQ(Assets::LoadAll<AudioClip>("sounds").size(), 1u);
}
