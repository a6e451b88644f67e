// How the GL back end paces frames and handles pictures over a run: at most two frames in flight
// however fast frames are made, and resident memory that stays flat while a scene idles; pictures
// that can be read again give their pixels up once uploaded; cameras and canvases switched on or
// off (objects or components) count from the same frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "engine/core/component.h"
#include "engine/core/enabled_set.h"
#include "engine/core/registry.h"
#include "engine/render/gl/gl_textures.h"
#include "engine/render/png_codec.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/screen_capture.h"
#include "engine/ui/text.h"
#include "gl_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using eng::Color32;
using rendertest::GlTest;

long ResidentKb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

class GlFrames : public GlTest {};

// A red square in a file, loaded as content is: its pixels leave after upload, and reading them
// reads the file again (`reads` counts it). The reader is taken away however the test ends.
struct RedFromAFile {
    testsupport::TempDir dir;
    int reads = 0;
    std::shared_ptr<eng::Picture> red;
    RedFromAFile() {
        const auto file = dir / "red.png";
        if (!eng::SavePng(*rendertest::SolidPicture(32, 32, Color32{255, 0, 0, 255}), file)) return;
        eng::Picture::SetReloader([this, file](const eng::Picture& p) {
            ++reads;
            return eng::LoadPng(file, nullptr, p.format());
        });
        red = eng::LoadPng(file, nullptr);
        if (red) red->releaseAfterUpload = true;
    }
    ~RedFromAFile() { eng::Picture::SetReloader({}); }
};

// The texture's texels, bottom row first, read back through a framebuffer of its own.
std::vector<uint8_t> ReadTexture(GLuint texture, int width, int height) {
    GLint previous = 0;
    eng::gl::GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    eng::gl::GenFramebuffers(1, &framebuffer);
    eng::gl::BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    eng::gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<uint8_t> texels(static_cast<size_t>(width) * height * 4);
    eng::gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    eng::gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    eng::gl::BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    eng::gl::DeleteFramebuffers(1, &framebuffer);
    return texels;
}

// A picture too big for the atlas, in a file, loaded as content is: not read yet, its rows read
// in bands when it goes up. Its pattern differs in every channel from pixel to pixel; outside
// `shown` it is fully see-through, inside it has alpha `alpha`. `rgb` writes a file without alpha
// (as the rooms' backgrounds are), which is read with alpha 1.
struct BigFromAFile {
    static constexpr int kWidth = 1500, kHeight = 1100;
    testsupport::TempDir dir;
    std::filesystem::path file = dir / "big.png";
    int wholeReads = 0, bandReads = 0;
    BigFromAFile(eng::PixelRect shown, uint8_t alpha, bool rgb = false) {
        eng::Picture picture(kWidth, kHeight, rgb ? eng::PixelFormat::RGB8 : eng::PixelFormat::RGBA8);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool in = x >= shown.x && y >= shown.y && x < shown.x + shown.width && y < shown.y + shown.height;
                picture.SetPixel32(x, y, Color32{static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 5),
                                                 static_cast<uint8_t>(x ^ y), in ? alpha : uint8_t{0}});
            }
        EXPECT_TRUE(eng::SavePng(picture, file));
        eng::Picture::SetReloader([this](const eng::Picture& p) {
            ++wholeReads;
            return eng::LoadPng(file, nullptr, p.format());
        });
        eng::Picture::SetRowsReader([this](const eng::Picture& p) {
            ++bandReads;
            return eng::OpenPngRows(file, p.width(), p.height());
        });
    }
    ~BigFromAFile() {
        eng::Picture::SetReloader({});
        eng::Picture::SetRowsReader({});
    }
    std::shared_ptr<eng::Picture> Unread() const {
        auto picture = eng::Picture::Unread(kWidth, kHeight);
        picture->assetPath = "art/big";
        return picture;
    }
};

// Its texture is filled band by band from the file: the picture's pixels never come back to
// memory (at most a band of them is there at a time), and the texture, whether it is opaque and
// the box of its visible pixels are those of the picture uploaded whole.
TEST_F(GlFrames, BigPictureGoesUpInBandsFromItsFileAsTheWholePictureWould) {
    const struct {
        const char* name;
        eng::PixelRect shown;
        uint8_t alpha;
        bool rgb = false;
    } cases[] = {
        {"opaque", {0, 0, BigFromAFile::kWidth, BigFromAFile::kHeight}, 255},
        {"without alpha", {0, 0, BigFromAFile::kWidth, BigFromAFile::kHeight}, 255, true},
        {"see-through around a box that crosses bands", {117, 43, 1261, 1013}, 200},
        {"one row shows", {0, 600, BigFromAFile::kWidth, 1}, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BigFromAFile big(c.shown, c.alpha, c.rgb);
        eng::TextureCache textures;
        auto whole = eng::LoadPng(big.file, nullptr);
        ASSERT_TRUE(whole);
        const eng::TextureRegion expected = textures.Get(whole);
        ASSERT_EQ(expected.textureWidth, BigFromAFile::kWidth) << "a texture of its own";

        auto unread = big.Unread();
        const int64_t before = eng::Picture::LiveBytes();
        eng::Picture::ResetPeakLiveBytes();
        const eng::TextureRegion region = textures.Get(unread);
        EXPECT_LE(eng::Picture::PeakLiveBytes() - before, int64_t{eng::TextureCache::kStagingBytes});
        EXPECT_EQ(eng::Picture::LiveBytes(), before);
        EXPECT_EQ(big.bandReads, 1);
        EXPECT_EQ(big.wholeReads, 0);
        EXPECT_TRUE(unread->PixelsReleased());
        EXPECT_EQ(region.opaque, expected.opaque);
        EXPECT_EQ(region.opaque, c.alpha == 255 && c.shown.width == BigFromAFile::kWidth && c.shown.height == BigFromAFile::kHeight);
        EXPECT_EQ(std::vector<float>({region.visibleX0, region.visibleY0, region.visibleX1, region.visibleY1}),
                  std::vector<float>({expected.visibleX0, expected.visibleY0, expected.visibleX1, expected.visibleY1}));
        const auto texels = ReadTexture(region.texture, BigFromAFile::kWidth, BigFromAFile::kHeight);
        EXPECT_TRUE(texels == ReadTexture(expected.texture, BigFromAFile::kWidth, BigFromAFile::kHeight))
            << "the texture differs from the whole picture's";
        // Read back afterwards (a capture, a tool), it is read whole and right.
        EXPECT_EQ(unread->GetPixel32(1499, 1099), whole->GetPixel32(1499, 1099));
        EXPECT_EQ(big.wholeReads, 1);
    }
}

// A file cut short, or damaged, in the middle of its bands: one log line naming the picture, and
// its texture clear all over (the bands uploaded before the damage too), as a picture that could
// not be read shows; the run goes on.
TEST_F(GlFrames, BigPictureDamagedMidwayShowsClearWithALogLine) {
    const struct {
        const char* name;
        bool cut;  // else one byte of its pixel data is changed
    } cases[] = {{"cut short", true}, {"damaged", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BigFromAFile big({0, 0, BigFromAFile::kWidth, BigFromAFile::kHeight}, 255);
        std::string bytes;
        {
            std::ifstream in(big.file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        ASSERT_GT(bytes.size(), 4096u);
        if (c.cut)
            bytes.resize(bytes.size() * 2 / 3);
        else
            bytes[bytes.size() * 2 / 3] ^= 0x5a;
        std::ofstream(big.file, std::ios::binary | std::ios::trunc) << bytes;

        eng::TextureCache textures;
        errors.clear();
        auto unread = big.Unread();
        const eng::TextureRegion region = textures.Get(unread);
        EXPECT_EQ(big.bandReads, 1);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("art/big"), std::string::npos) << errors[0];
        EXPECT_FALSE(region.opaque);
        EXPECT_EQ(region.visibleX1 - region.visibleX0, 0.0f) << "nothing of it shows";
        const auto texels = ReadTexture(region.texture, BigFromAFile::kWidth, BigFromAFile::kHeight);
        EXPECT_EQ(std::count(texels.begin(), texels.end(), uint8_t{0}), static_cast<long>(texels.size()));
    }
}

// Frames are made with nothing waiting for the GPU, as a headless run makes them. A software
// driver that is never waited for queues them all and keeps each in memory.
TEST_F(GlFrames, IdlingTenThousandFramesKeepsTwoInFlightAndMemoryFlat) {
    MakeCamera();
    eng::Canvas* canvas = MakeCanvas();
    auto picture = rendertest::SolidSprite(64, 64, Color32{200, 40, 40, 255});
    for (int i = 0; i < 40; ++i) {
        auto* image = MakeElement(canvas, {static_cast<float>(8 * i), 90}, {120, 120}, {1, 1, 1, 0.5f});
        image->sprite = picture;
    }
    MakeElement<eng::Text>(canvas, {160, 40}, {200, 40}, {0, 0, 0, 1})->text = "idle";
    int mostInFlight = 0;
    long settled = 0;
    for (int frame = 1; frame <= 10000; ++frame) {
        Step();
        mostInFlight = std::max(mostInFlight, renderer->framesInFlight());
        if (frame == 500) settled = ResidentKb();
    }
    EXPECT_LE(mostInFlight, eng::GlRenderer::kFramesInFlight);
    const long grown = ResidentKb() - settled;
    EXPECT_LT(grown, 8 * 1024) << "resident memory grew by " << grown << " kB over 9,500 idle frames";
}

TEST_F(GlFrames, UploadedPicturePixelsLeaveMemoryWhileCapturesAndReadsBackStillWork) {
    RedFromAFile file;
    ASSERT_TRUE(file.red);
    const std::shared_ptr<eng::Picture>& red = file.red;
    const int& reads = file.reads;
    // One made at run time (a painted picture) keeps its pixels.
    auto painted = rendertest::SolidPicture(32, 32, Color32{0, 0, 255, 255});

    MakeCamera();
    eng::Canvas* canvas = MakeCanvas();
    MakeElement(canvas, {80, 90}, {100, 100}, {1, 1, 1, 1})->sprite = eng::Sprite::Create(red);
    MakeElement(canvas, {240, 90}, {100, 100}, {1, 1, 1, 1})->sprite = eng::Sprite::Create(painted);
    const int64_t before = eng::Picture::LiveBytes();
    std::shared_ptr<eng::Picture> captured;
    eng::ScreenCapture::Request({0, 0, rendertest::kWidth, rendertest::kHeight},
                                [&](std::shared_ptr<eng::Picture> p) { captured = std::move(p); });
    Step();

    EXPECT_TRUE(red->PixelsReleased());
    EXPECT_FALSE(painted->PixelsReleased());
    EXPECT_EQ(before - eng::Picture::LiveBytes(), 32 * 32 * 4 - rendertest::kWidth * rendertest::kHeight * 4);
    ASSERT_TRUE(captured);
    EXPECT_COLOR_NEAR(captured->GetPixel32(80, 90), (Color32{255, 0, 0, 255}), 2);
    EXPECT_COLOR_NEAR(captured->GetPixel32(240, 90), (Color32{0, 0, 255, 255}), 2);
    Step(3);
    EXPECT_COLOR_NEAR(Pixel(80, 90), (Color32{255, 0, 0, 255}), 2);
    EXPECT_EQ(reads, 0);

    // Reading a released picture reads its file again, once, and from then on it keeps its pixels.
    EXPECT_EQ(red->GetPixel32(5, 5), (Color32{255, 0, 0, 255}));
    red->SetPixel32(5, 5, Color32{0, 255, 0, 255});
    red->Apply();
    Step();
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(red->PixelsReleased());
    EXPECT_EQ(red->GetPixel32(5, 5), (Color32{0, 255, 0, 255}));
}

// While the active scene is hidden (covered for a load), what only it shows leaves the GPU, and
// what is uploaded meanwhile stays; shown again, its pictures are read from their files again and
// drawn and captured as before.
TEST_F(GlFrames, TexturesOfAHiddenSceneLeaveTheGpuAndComeBackWhenItShowsAgain) {
    RedFromAFile file;
    ASSERT_TRUE(file.red);
    const std::shared_ptr<eng::Picture>& red = file.red;
    const int& reads = file.reads;
    constexpr Color32 kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

    // The camera and a cover-like image stay; the scene shows red on the atlas and a wide green
    // picture in a texture of its own.
    eng::Camera* camera = MakeCamera();
    eng::SceneManager::KeepAcrossLoads(&camera->gameObject());
    eng::Canvas* kept = MakeCanvas();
    MakeElement(kept, {160, 160}, {20, 20}, {1, 1, 1, 1})->sprite = rendertest::SolidSprite(16, 16, kBlue);
    eng::SceneManager::KeepAcrossLoads(&kept->gameObject());
    eng::Canvas* canvas = MakeCanvas();
    MakeElement(canvas, {80, 90}, {100, 100}, {1, 1, 1, 1})->sprite = eng::Sprite::Create(red);
    MakeElement(canvas, {240, 90}, {100, 100}, {1, 1, 1, 1})->sprite = rendertest::SolidSprite(1500, 40, kGreen);
    Step();
    const eng::TextureCache& textures = renderer->textures();
    ASSERT_EQ(textures.ownTextureCount(), 1);
    const int64_t shown = textures.textureBytes();

    eng::Scene* scene = eng::SceneManager::activeScene();
    scene->hidden = true;
    Step();
    EXPECT_EQ(textures.ownTextureCount(), 0);
    EXPECT_EQ(shown - textures.textureBytes(), int64_t{1500} * 40 * 4);
    EXPECT_COLOR_NEAR(Pixel(80, 90), kBlack, 2);
    EXPECT_COLOR_NEAR(Pixel(160, 160), kBlue, 2);
    // A picture of the next scene, uploaded while this one is hidden, stays on the GPU.
    auto next = rendertest::SolidSprite(1200, 30, Color32{255, 255, 0, 255});
    renderer->Prepare(next->texture(), false);
    Step(3);
    EXPECT_EQ(textures.ownTextureCount(), 1);
    const int uploads = textures.pictureUploadCount();

    scene->hidden = false;
    MakeElement(canvas, {160, 30}, {100, 20}, {1, 1, 1, 1})->sprite = next;
    std::shared_ptr<eng::Picture> captured;
    eng::ScreenCapture::Request({0, 0, rendertest::kWidth, rendertest::kHeight},
                                [&](std::shared_ptr<eng::Picture> p) { captured = std::move(p); });
    Step();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(textures.pictureUploadCount() - uploads, 2) << "red and green again; the prepared one not";
    EXPECT_TRUE(red->PixelsReleased());
    ASSERT_TRUE(captured);
    EXPECT_COLOR_NEAR(captured->GetPixel32(80, 90), (Color32{255, 0, 0, 255}), 2);
    EXPECT_COLOR_NEAR(captured->GetPixel32(240, 90), kGreen, 2);
    EXPECT_COLOR_NEAR(captured->GetPixel32(160, 30), (Color32{255, 255, 0, 255}), 2);
    EXPECT_COLOR_NEAR(Pixel(80, 90), (Color32{255, 0, 0, 255}), 2);
}

// An atlas page the hidden scene leaves empty stays for the next scene's pictures instead of being
// deleted and made again beside it.
TEST_F(GlFrames, AtlasPageLeftEmptyByAHiddenSceneTakesThePicturesUploadedNext) {
    eng::Camera* camera = MakeCamera();
    eng::SceneManager::KeepAcrossLoads(&camera->gameObject());
    eng::Canvas* canvas = MakeCanvas();
    // Five of these take more than one page.
    for (int i = 0; i < 5; ++i)
        MakeElement(canvas, {20.f + i * 60, 90}, {40, 40}, {1, 1, 1, 1})->sprite =
            rendertest::SolidSprite(1000, 1000, {static_cast<uint8_t>(50 + i), 0, 0, 255});
    Step();
    const eng::TextureCache& textures = renderer->textures();
    const int pages = textures.pageCount();
    ASSERT_GE(pages, 2);
    const int made = textures.pagesMade();

    eng::Scene* scene = eng::SceneManager::activeScene();
    scene->hidden = true;
    Step();
    std::vector<std::shared_ptr<eng::Sprite>> next;
    for (int i = 0; i < 5; ++i) {
        next.push_back(rendertest::SolidSprite(1000, 1000, {0, static_cast<uint8_t>(50 + i), 0, 255}));
        renderer->Prepare(next.back()->texture(), false);
    }
    Step();
    EXPECT_EQ(textures.pagesMade(), made);
    EXPECT_EQ(textures.pageCount(), pages);

    // The next scene shows them from the pages they went up to.
    eng::World::Destroy(&canvas->gameObject());
    Step();
    scene->hidden = false;
    eng::Canvas* shown = MakeCanvas();
    for (int i = 0; i < 5; ++i) MakeElement(shown, {20.f + i * 60, 90}, {40, 40}, {1, 1, 1, 1})->sprite = next[static_cast<size_t>(i)];
    const int uploads = textures.pictureUploadCount();
    Step();
    EXPECT_EQ(textures.pictureUploadCount(), uploads);
    for (int i = 0; i < 5; ++i) EXPECT_COLOR_NEAR(Pixel(20 + i * 60, 90), (Color32{0, static_cast<uint8_t>(50 + i), 0, 255}), 1);
    EXPECT_EQ(textures.pagesMade(), made);
}

// Switches objects (of cameras and canvases) and components in its update, before that frame is
// drawn.
class Switcher : public eng::Component {
public:
    std::vector<std::pair<eng::Component*, bool>> switches;
    std::vector<std::pair<eng::Component*, bool>> enables;
    void OnUpdate() override {
        for (auto& [component, on] : switches) component->gameObject().SetActive(on);
        for (auto& [component, on] : enables) component->SetEnabled(on);
        switches.clear();
        enables.clear();
    }
};

template <class T>
bool Holds(const std::vector<T*>& v, const eng::Component* c) {
    return std::count(v.begin(), v.end(), c) == 1;
}
const bool registered = [] {
    eng::Registry::Declare<Switcher>("FramesTestSwitcher");
    return true;
}();

TEST_F(GlFrames, CamerasAndCanvasesSwitchedOnOrOffCountInTheSameFrame) {
    eng::Camera* first = MakeCamera({1, 0, 0, 1}, "First");
    eng::Camera* second = MakeCamera({0, 0, 1, 1}, "Second");
    second->gameObject().SetActive(false);
    eng::Canvas* canvas = MakeCanvas();
    eng::Image* element = MakeElement(canvas, {160, 90}, {40, 40}, {0, 1, 0, 1});
    canvas->gameObject().SetActive(false);
    // A white world sprite on the left, 1 x 1 unit around (-3, 0): pixels 97 to 115 across.
    eng::GameObject* spriteObject = eng::World::Create("Sprite");
    spriteObject->transform().SetPosition({-3, 0, 0});
    auto* sprite = spriteObject->AddComponent<eng::SpriteRenderer>();
    sprite->sprite = rendertest::SolidSprite(100, 100, Color32{255, 255, 255, 255});
    sprite->SetEnabled(false);
    auto* switcher = eng::World::Create("Switcher")->AddComponent<Switcher>();
    Step();
    EXPECT_EQ(eng::Camera::main(), first);
    EXPECT_COLOR_NEAR(Pixel(160, 90), (Color32{255, 0, 0, 255}), 2);

    struct Case {
        const char* what;
        std::vector<std::pair<eng::Component*, bool>> switches, enables;
        eng::Camera* main;
        Color32 middle;  // the element or the main camera's background
        bool spriteShown;
    };
    const Case cases[] = {
        {"the second camera replaces the first", {{first, false}, {second, true}}, {}, second, {0, 0, 255, 255}, false},
        {"the canvas is switched on", {{canvas, true}}, {}, second, {0, 255, 0, 255}, false},
        {"the element and the sprite are switched on and off", {}, {{element, false}, {sprite, true}}, second,
         {0, 0, 255, 255}, true},
        {"the element is back and the sprite goes", {}, {{element, true}, {sprite, false}}, second, {0, 255, 0, 255},
         false},
        {"the canvas goes and the first camera is back", {{canvas, false}, {second, false}, {first, true}}, {}, first,
         {255, 0, 0, 255}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        switcher->switches = c.switches;
        switcher->enables = c.enables;
        Step();
        EXPECT_EQ(eng::Camera::main(), c.main);
        EXPECT_EQ(eng::Camera::allCameras(), std::vector<eng::Camera*>{c.main});
        EXPECT_COLOR_NEAR(Pixel(160, 90), c.middle, 2);
        const bool canvasOn = canvas->gameObject().activeSelf();
        EXPECT_EQ(Holds(eng::EnabledSet<eng::Canvas>::All(), canvas), canvasOn);
        // The renderers' sets and the lists the frame drew from.
        const bool elementOn = canvasOn && element->enabled();
        EXPECT_EQ(Holds(eng::EnabledSet<eng::Graphic>::All(), element), elementOn);
        EXPECT_EQ(renderer->gather().lists().canvases.size(), elementOn ? 1u : 0u);
        EXPECT_EQ(Holds(eng::EnabledSet<eng::SpriteRenderer>::All(), sprite), c.spriteShown);
        EXPECT_EQ(Holds(renderer->gather().lists().sprites, sprite), c.spriteShown);
        const Color32 background = c.main == first ? Color32{255, 0, 0, 255} : Color32{0, 0, 255, 255};
        EXPECT_COLOR_NEAR(Pixel(106, 90), (c.spriteShown ? Color32{255, 255, 255, 255} : background), 2);
    }
    // Destroyed ones leave too.
    eng::World::Destroy(&canvas->gameObject());
    Step();
    EXPECT_TRUE(eng::EnabledSet<eng::Canvas>::All().empty());
    EXPECT_TRUE(eng::EnabledSet<eng::Graphic>::All().empty());
    EXPECT_TRUE(renderer->gather().lists().canvases.empty());
}

}  // namespace
