/*
 * Prepares the content and drives the app for the decoration tests. Before a run it writes small
 * one-colour PNG files whose colours are computed from their content paths, so a single pixel can
 * identify a picture. The painting back end turns the visible graphics into a list of coloured
 * boxes at each draw, and a pixel read searches that list. The fixture methods advance the frames
 * themselves, look objects up by path, and answer questions about sounds and scene loads by
 * filtering the recorded trace.
 */
#include "tests/game/decoration/decoration_test_support.h"

#include <algorithm>

#include "engine/render/sprite.h"
#include "engine/ui/text.h"
#include "game/shell/settings.h"

namespace decotest {

namespace {

// The category folders of the fixture's decoration scenes and how many pictures each holds: Sink
// lacks items 3 and 4, Mirror has two more than the strip shows. The first washroom's pictures
// are kept under their item names, the second's in the washroom's art folder, as the shipped art is.
struct ItemFolders {
    std::string scene;
    std::string folder;  // where the pictures are
    std::vector<std::pair<std::string, int>> categories;
};
const std::vector<ItemFolders> kItemFolders = {
    {"Washroom1DressUp", "Washroom1DressUp", {{"Background", 5}, {"Tub", 5}, {"Sink", 3}, {"Mirror", 7}}},
    {"Washroom2DressUp", "art/decoration2", {{"Background", 5}, {"Tub", 5}, {"Sink", 5}, {"Mirror", 5}, {"Comode", 5}}},
};
const std::vector<std::string> kArt = {"art/bg", "art/tub", "art/sink", "art/mirror", "art/comode", "art/category",
                                       "art/button"};

void SavePicture(const std::filesystem::path& file, eng::Color32 colour) {
    std::filesystem::create_directories(file.parent_path());
    eng::Picture picture(4, 4, eng::PixelFormat::RGBA8);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) picture.SetPixel32(x, y, colour);
    std::string error;
    if (!eng::SavePng(picture, file, &error)) ADD_FAILURE() << file << ": " << error;
}

}  // namespace

// The same path gives the same colour in each run, so a test can work out what a picture should
// look like. Channels lie between 40 and 239: a value of 199 gives 239, and 200 wraps to 40. That
// keeps the pictures apart from kClear, whose colour channels are 5.
eng::Color32 PictureColour(const std::string& contentPath) {
    uint32_t h = 2166136261u;
    for (unsigned char c : contentPath) h = (h ^ c) * 16777619u;
    auto channel = [](uint32_t v) { return static_cast<uint8_t>(40 + v % 200); };
    return {channel(h), channel(h >> 8), channel(h >> 16), 255};
}

void PaintingBackend::DrawFrame() {
    ++m_framesDrawn;
    // m_boxes is emptied in BeginFrame and not here, so BeginFrame has to come before each
    // drawing, or the boxes of the frame before stay in the list.
    m_drawn.clear();
    for (eng::Graphic* g : eng::Canvas::GraphicsInDrawOrder()) {
        if (g->color.a < 0.5f) continue;
        eng::Vec2 c[4];
        if (!g->GetScreenCorners(c)) continue;
        eng::Color32 colour = eng::ToColor32(g->color);
        auto* image = dynamic_cast<eng::Image*>(g);
        // An empty fill (the loading screen's bar at rest) draws nothing.
        if (image && image->type == eng::ImageType::Filled && image->fillAmount <= 0) continue;
        // The tint is dropped for an image with a sprite. One pixel stands for the whole picture,
        // which is exact for the one-colour pictures written here.
        if (image && image->sprite) {
            const eng::Rect r = image->sprite->rect();
            colour = image->sprite->texture()->GetPixel32(static_cast<int>(r.x + r.width / 2),
                                                          static_cast<int>(r.y + r.height / 2));
        }
        colour.a = 255;
        Box box{c[0].x, c[0].y, c[0].x, c[0].y, colour};
        for (auto& p : c) {
            box.x0 = std::min(box.x0, p.x);
            box.y0 = std::min(box.y0, p.y);
            box.x1 = std::max(box.x1, p.x);
            box.y1 = std::max(box.y1, p.y);
        }
        m_boxes.push_back(box);
        m_drawn.push_back(g->gameObject().Path());
    }
}

bool PaintingBackend::ReadPixels(eng::PixelRect rect, eng::Picture& out) {
    // The caller sizes the picture; on a mismatch nothing is written and the result is false.
    if (out.width() != rect.width || out.height() != rect.height) return false;
    for (int y = 0; y < rect.height; ++y) {
        // Tests the centre of the pixel: a box from 0 to 2 covers pixels 0 and 1, whose centres
        // are 0.5 and 1.5.
        const float py = static_cast<float>(rect.y + y) + 0.5f;
        for (int x = 0; x < rect.width; ++x) {
            const float px = static_cast<float>(rect.x + x) + 0.5f;
            eng::Color32 colour = kClear;
            // Searches from the last box drawn, which lies on top, and stops at the first hit.
            for (auto it = m_boxes.rbegin(); it != m_boxes.rend(); ++it)
                if (px >= it->x0 && px < it->x1 && py >= it->y0 && py < it->y1) {
                    colour = it->colour;
                    break;
                }
            out.SetPixel32(x, y, colour);
        }
    }
    return true;
}

std::vector<std::string> DecorationTest::ContentRoots() const { return {kFixtures, pictures.path().string()}; }

void DecorationTest::WritePictures() const {
    for (const std::string& art : kArt) SavePicture(pictures / (art + ".png"), PictureColour(art));
    for (const ItemFolders& scene : kItemFolders)
        for (const auto& [category, count] : scene.categories)
            for (int i = 0; i < count; ++i) {
                const std::string path = scene.folder + "/" + category + "/" + std::to_string(i);
                SavePicture(pictures / (path + ".png"), PictureColour(path));
            }
}

void DecorationTest::AfterStart() {
    game::Settings::Reload();
    game::PictureClock::Set([] { return kSaveTime; });
}

void DecorationTest::OpenScene(const std::string& scene) {
    // The app opens on its first scene, whose scene changer goes straight to `scene`, as with
    // `--scene`.
    eng::StartScene::Set(scene);
    // A failed ASSERT returns from OpenScene alone, so the calling test goes on with the failure
    // recorded.
    ASSERT_TRUE(eng::SceneManager::LoadScene("Splash", "direct"));
    eng::SceneManager::RunSwitchPhase();
    Step();
    ASSERT_EQ(eng::SceneManager::activeSceneName(), scene);
    Step();  // the scene's components start
}

// Time is the game's own, moved on by Step, so 10 seconds are about 600 frames. The name alone is
// not enough, because a scene is already active while the changer uncovers it.
bool DecorationTest::WaitForScene(const std::string& name, double seconds) {
    const double until = eng::Time::time() + seconds;
    while (eng::Time::time() < until) {
        Step();
        auto* changer = game::SceneChangeController::Live();
        if (eng::SceneManager::activeSceneName() == name && !(changer && changer->IsChanging())) return true;
    }
    return false;
}

void DecorationTest::Restart() {
    eng::FrameLoop::EndRun();
    eng::FrameLoop::StartRun(1);
    game::PictureClock::Set([] { return kSaveTime; });
}

// A missing object is recorded as a failure and null comes back, so callers still have to check
// the pointer.
eng::GameObject* DecorationTest::Find(const std::string& path) {
    for (eng::Scene* scene : eng::World::RunningScenes())
        if (eng::GameObject* go = scene->Find(path)) return go;
    ADD_FAILURE() << "no object " << path;
    return nullptr;
}

game::DecorationController* DecorationTest::Controller() {
    auto* c = eng::World::FindFirst<game::DecorationController>();
    EXPECT_TRUE(c) << "no decoration controller is running";
    return c;
}

eng::Vec2 DecorationTest::ScreenCentre(const std::string& path) {
    eng::GameObject* go = Find(path);
    auto* graphic = go ? go->GetComponent<eng::Graphic>() : nullptr;
    eng::Vec2 corners[4];
    if (!graphic || !graphic->GetScreenCorners(corners)) {
        ADD_FAILURE() << path << " is not on the screen";
        return {};
    }
    // Corners 0 and 2 lie opposite each other, so their mean is the middle.
    return (corners[0] + corners[2]) * 0.5f;
}

void DecorationTest::Tap(const std::string& path) { Tap(ScreenCentre(path)); }

void DecorationTest::Tap(eng::Vec2 point) {
    input.Tap(point);
    Step(2);
}

void DecorationTest::PressKey(eng::Key key) {
    input.KeyDown(key);
    Step();
    input.KeyUp(key);
    Step();
}

// Null has two sources: an image without a picture, which is a valid answer, and a missing image,
// which also adds a failure.
std::shared_ptr<eng::Sprite> DecorationTest::SpriteOf(const std::string& path) {
    eng::GameObject* go = Find(path);
    auto* image = go ? go->GetComponent<eng::Image>() : nullptr;
    EXPECT_TRUE(image) << path << " has no image";
    return image ? image->sprite : nullptr;
}

std::string DecorationTest::SpritePath(const std::string& path) {
    auto sprite = SpriteOf(path);
    return sprite ? sprite->assetPath : "";
}

float DecorationTest::AlphaOf(const std::string& path) {
    eng::GameObject* go = Find(path);
    auto* image = go ? go->GetComponent<eng::Image>() : nullptr;
    EXPECT_TRUE(image) << path << " has no image";
    return image ? image->color.a : -1;
}

// Find records a failure for a wrong path, so a misspelt one cannot pass as a hidden object.
bool DecorationTest::Active(const std::string& path) {
    eng::GameObject* go = Find(path);
    return go && go->activeInHierarchy();
}

// Counts over the whole trace held so far, so tests compare with a count taken before the action.
int DecorationTest::SoundPlays(const std::string& source) const {
    int n = 0;
    for (auto& r : Records("sound"))
        if (r.value("source", "") == source && r.value("action", "") == "play") ++n;
    return n;
}

std::vector<eng::Json> DecorationTest::Records(const std::string& type) const {
    std::vector<eng::Json> out;
    for (auto& r : trace)
        if (r.value("type", "") == type) out.push_back(r);
    return out;
}

// Filters on the start of a load, so the entries keep trace order and the last one is the latest
// load begun.
std::vector<eng::Json> DecorationTest::SceneLoads() const {
    std::vector<eng::Json> out;
    for (auto& r : Records("scene"))
        if (r.value("event", "") == "load_start") out.push_back(r);
    return out;
}

bool DecorationTest::Logged(const std::string& part) const {
    return std::any_of(logged.begin(), logged.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

}  // namespace decotest
