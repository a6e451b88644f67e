#include "game/decoration/saved_notice.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/sprite.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/shell/sound_controller.h"

namespace game {

namespace {

using eng::GameObject;
using eng::Vec2;
using eng::Vec3;

// The card, in canvas units (the reference screen is 1920 x 1080): wide and tall enough for a
// headline a parent reads across the room and two lines of where the picture is.
constexpr Vec2 kCardSize{1100, 250};
constexpr float kCardMargin = 16;
constexpr float kIconSide = 180;
constexpr float kIconLeft = 40;
constexpr int kHeadlineSize = 60;
constexpr int kWhereSize = 36;
constexpr float kIconPopScale = 1.3f;
constexpr float kFlashAlpha = 0.9f;
// Paths longer than this many characters keep only their last folders.
constexpr size_t kLongPath = 44;
constexpr int kFoldersKept = 3;

GameObject* Child(const GameObject* parent, const char* name) {
    if (!parent) return nullptr;
    for (int i = 0; i < parent->childCount(); ++i)
        if (GameObject* c = parent->child(i); c && c->name == name) return c;
    return nullptr;
}

GameObject* Card(const GameObject* notice) { return notice ? Child(notice->parent(), SavedNotice::kCardName) : nullptr; }

eng::Canvas* RootCanvas(const GameObject* notice) {
    auto* canvas = notice ? notice->GetComponentInParent<eng::Canvas>() : nullptr;
    return canvas ? canvas->rootCanvas() : nullptr;
}

// A UI element under `parent`, anchored and pivoted at `anchor`, at `position` from it.
GameObject* Element(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 position, Vec2 size) {
    GameObject* go = eng::World::Create(name, parent, true);
    eng::RectTransform* rt = go->rectTransform();
    rt->SetAnchorMin(anchor);
    rt->SetAnchorMax(anchor);
    rt->SetPivot(anchor);
    rt->SetAnchoredPosition(position);
    rt->SetSizeDelta(size);
    return go;
}

eng::Image* AddImage(GameObject* go, const char* sprite) {
    auto* image = go->AddComponent<eng::Image>();
    image->raycastTarget = false;
    if (sprite) {
        image->sprite = eng::Assets::Load<eng::Sprite>(sprite);
        if (!image->sprite) eng::LogWarning(std::string("Saved notice: the picture ") + sprite + " is missing");
    }
    return image;
}

}  // namespace

void SavedNotice::Prepare(GameObject* notice) {
    if (!notice || Card(notice) || !notice->parent() || !notice->rectTransform()) return;
    auto* headline = notice->GetComponent<eng::Text>();
    if (!headline) return;
    // The card takes the notice's place: the same anchor and position, a margin in from the edge.
    const eng::RectTransform* at = notice->rectTransform();
    GameObject* card = eng::World::Create(kCardName, notice->parent(), true);
    card->SetSiblingIndex(notice->siblingIndex());
    eng::RectTransform* rt = card->rectTransform();
    rt->SetAnchorMin(at->anchorMin());
    rt->SetAnchorMax(at->anchorMax());
    rt->SetPivot(at->pivot());
    const float down = at->pivot().y > 0.5f ? -kCardMargin : kCardMargin;
    rt->SetAnchoredPosition(at->anchoredPosition() + Vec2{0, down});
    rt->SetSizeDelta(kCardSize);
    AddImage(card, kCardPicture);

    const Vec2 leftMiddle{0, 0.5f};
    // Pivoted at its centre, where the flying picture lands.
    GameObject* icon = Element(kIconName, card, leftMiddle, {kIconLeft + kIconSide / 2, 0}, {kIconSide, kIconSide});
    icon->rectTransform()->SetPivot({0.5f, 0.5f});
    AddImage(icon, kIconPicture);
    const float textLeft = kIconLeft * 2 + kIconSide;
    const float textWidth = kCardSize.x - textLeft - kIconLeft;

    // The scene's notice is the card's headline: its text and colour stay, its size grows, and it
    // stands over the card's upper part, beside the icon. It keeps its place in the scene's tree
    // (drawn just after the card), so whatever names it by its path still finds it.
    eng::RectTransform* line = notice->rectTransform();
    const Vec2 cardPivot = rt->pivot();
    const Vec2 cardTopLeft = rt->anchoredPosition() + Vec2{-cardPivot.x * kCardSize.x, (1 - cardPivot.y) * kCardSize.y};
    line->SetPivot({0, 1});
    line->SetAnchoredPosition(cardTopLeft + Vec2{textLeft, -24});
    line->SetSizeDelta({textWidth, 90});
    headline->fontSize = std::max(headline->fontSize, kHeadlineSize);
    headline->alignment = eng::TextAnchor::MiddleLeft;

    GameObject* where = Element(kWhereName, card, {0, 0}, {textLeft, 24}, {textWidth, 110});
    auto* text = where->AddComponent<eng::Text>();
    text->fontSize = kWhereSize;
    text->alignment = eng::TextAnchor::MiddleLeft;
    text->color = headline->color;
    text->raycastTarget = false;
    card->SetActive(false);
}

void SavedNotice::Show(GameObject* notice, bool shown) {
    if (GameObject* card = Card(notice)) card->SetActive(shown);
}

void SavedNotice::SetWhere(GameObject* notice, const std::string& album, const std::string& location) {
    GameObject* where = Child(Card(notice), kWhereName);
    auto* text = where ? where->GetComponent<eng::Text>() : nullptr;
    if (!text) return;
    // A folder gallery says where the folder is; another one (a phone's) knows the album only.
    text->text = "Album \"" + album + "\" in your pictures";
    if (!location.empty() && location != album) text->text += ":\n" + location;
}

void SavedNotice::PlaySaved(GameObject* notice, std::shared_ptr<eng::Picture> picture) {
    eng::Canvas* canvas = RootCanvas(notice);
    if (!canvas) return;
    GameObject* root = &canvas->gameObject();
    const eng::RectTransform* rootRect = root->rectTransform();
    if (!rootRect || eng::Screen::width() <= 0) return;
    // Canvas units per screen pixel.
    const float units = rootRect->size().x / static_cast<float>(eng::Screen::width());

    // The picture, first over the area it was taken from (the screen's lower-left corner), then
    // shrinking into the icon, which pops as it lands.
    GameObject* icon = Child(Card(notice), kIconName);
    if (GameObject* old = Child(root, kFlyingName)) eng::World::Destroy(old);
    if (picture && !picture->Empty() && icon) {
        const Vec2 size{picture->width() * units, picture->height() * units};
        GameObject* flying = Element(kFlyingName, root, {0, 0}, size * 0.5f, size);
        flying->rectTransform()->SetPivot({0.5f, 0.5f});
        AddImage(flying, nullptr)->sprite = eng::Sprite::Create(std::move(picture));
        const float shrink = kIconSide * 0.7f / std::max(size.x, size.y);
        eng::Tweens::Scale(flying, Vec3{shrink, shrink, 1}, kFlightSeconds)
            .SetDelay(kFlightDelay)
            .SetEase(eng::Ease::EaseInOutCubic);
        eng::Tweens::Move(flying, icon->transform().position(), kFlightSeconds)
            .SetDelay(kFlightDelay)
            .SetEase(eng::Ease::EaseInOutCubic)
            .SetOnComplete([h = eng::Handle<GameObject>(flying), icon = eng::Handle<GameObject>(icon)] {
                if (h) eng::World::Destroy(h.Get());
                if (GameObject* i = icon.Get()) {
                    i->transform().SetLocalScale(Vec3::One());
                    eng::Tweens::Scale(i, Vec3{kIconPopScale, kIconPopScale, 1}, kIconPopSeconds)
                        .SetEase(eng::Ease::EaseOutQuad)
                        .SetLoop(eng::LoopType::PingPong, 1);
                }
                if (SoundController* sound = SoundController::Live()) sound->PlaySmallTaskDoneSound();
            });
    }

    // The flash: the whole screen white, the picture under it too, fading out as the picture goes.
    if (GameObject* old = Child(root, kFlashName)) eng::World::Destroy(old);
    GameObject* flash = eng::World::Create(kFlashName, root, true);
    eng::RectTransform* frt = flash->rectTransform();
    frt->SetAnchorMin({0, 0});
    frt->SetAnchorMax({1, 1});
    frt->SetSizeDelta({0, 0});
    AddImage(flash, nullptr)->color = {1, 1, 1, kFlashAlpha};
    eng::Tweens::Alpha(flash, 0, kFlashSeconds).SetEase(eng::Ease::Linear).SetOnComplete([h = eng::Handle<GameObject>(flash)] {
        if (h) eng::World::Destroy(h.Get());
    });
}

std::vector<GameObject*> SavedNotice::Shown(GameObject* notice) {
    std::vector<GameObject*> out;
    if (GameObject* card = Card(notice); card && card->activeSelf()) out.push_back(card);
    if (eng::Canvas* canvas = RootCanvas(notice))
        for (const char* name : {kFlashName, kFlyingName})
            if (GameObject* go = Child(&canvas->gameObject(), name); go && go->activeSelf()) out.push_back(go);
    return out;
}

std::string SavedNotice::ShortPath(const std::string& path, const std::string& home) {
    std::string out = path;
    if (!home.empty() && home != "/" && (out == home || (out.starts_with(home) && out[home.size()] == '/')))
        out = "~" + out.substr(home.size());
    if (out.size() <= kLongPath) return out;
    // Keep the last folders: the album and the one or two it is in say where to look.
    size_t cut = out.size();
    for (int kept = 0; kept < kFoldersKept && cut != std::string::npos && cut > 0; ++kept) cut = out.rfind('/', cut - 1);
    if (cut == std::string::npos || cut == 0) return out;
    return ".../" + out.substr(cut + 1);
}

}  // namespace game
