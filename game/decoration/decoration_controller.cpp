/*
 * Runs a scene where the player furnishes a room: a tap on the category strip chooses which part
 * of the picture changes, and a tap on the item strip chooses the sprite it fades to.
 * CurrentlySelectedCategoryIndex links the two, since OpenCategory loads that category's items and
 * OnImageClicked changes the WholeImage_renderer entry at the same index. A mask is up while a
 * fade routine runs, because both routines share tempItem. Sharing and saving go through
 * GrabScreenShot, which hides the overlays, captures the screen and shows them again. Two static
 * values carry the open category through a visit to the colouring area.
 */
#include "game/decoration/decoration_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/assets/content.h"
#include "engine/core/asset.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/png_codec.h"
#include "engine/render/screen_capture.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/colouring/texture_list_new.h"
#include "game/decoration/picture_files.h"
#include "game/decoration/saved_notice.h"
#include "game/shell/scene_change_controller.h"
#include "game/shell/scene_controller.h"
#include "game/shell/share_updated.h"
#include "game/shell/sound_controller.h"
#include "game/shell/ui_element_tweener.h"

namespace game {

// Static, so they outlive the controller when the scene changes: textwritten::backtohome sets the
// flag, and the next OnStart reads and clears it.
eng::RunLong<bool> DecorationController::BackFromPixelArt{false};
eng::RunLong<int32_t> DecorationController::LastSelectedCategoryIndex{0};

namespace {

using C = DecorationController;

// Depth first, the object itself before its children. An inactive object ends the search of its
// whole branch, so a tagged object under a hidden parent is not found.
eng::GameObject* FindTagged(eng::GameObject& go, const std::string& tag) {
    if (!go.activeInHierarchy()) return nullptr;
    if (go.tag == tag) return &go;
    for (auto& child : go.children())
        if (eng::GameObject* found = FindTagged(*child, tag)) return found;
    return nullptr;
}

// The first active object with this tag in the running scenes, in tree order.
eng::GameObject* FindWithTag(const std::string& tag) {
    for (eng::Scene* scene : eng::World::RunningScenes())
        for (auto& root : scene->roots())
            if (eng::GameObject* found = FindTagged(*root, tag)) return found;
    return nullptr;
}

// Whether the tree holds an object with this tag and a Text, active or not (a scene being checked
// need not be running).
bool HoldsTaggedText(const eng::GameObject& go, const std::string& tag) {
    if (go.tag == tag && go.GetComponent<eng::Text>()) return true;
    for (auto& child : go.children())
        if (HoldsTaggedText(*child, tag)) return true;
    return false;
}

// Climbs from the object to its root, because hiding any ancestor hides the object too. An empty
// handle matches nothing, as g is never null inside the loop.
bool Covers(const std::vector<eng::Handle<eng::GameObject>>& hidden, const eng::GameObject* go) {
    for (const eng::GameObject* g = go; g; g = g->parent())
        for (auto& h : hidden)
            if (h.Get() == g) return true;
    return false;
}

// Collects every problem instead of stopping at the first, so each later check has to cope with
// the parts that earlier checks found missing.
void RequireContent(eng::Component& component, std::vector<std::string>& problems) {
    auto& c = static_cast<C&>(component);
    eng::GameObject* items = c.itemStrip();
    eng::GameObject* categories = c.categoryStrip();
    if (!c.Container) problems.push_back("Container is missing, so there are no item and category strips");
    else if (!items || !categories) problems.push_back("Container needs the item strip as child 0 and the category strip as child 1");
    if (items) {
        if (items->childCount() < C::kItemsPerCategory)
            problems.push_back("the item strip has " + std::to_string(items->childCount()) + " buttons; it needs " +
                               std::to_string(C::kItemsPerCategory));
        // The smaller of the two counts keeps child(i) valid on a strip that has too few buttons,
        // which was reported just above.
        for (int i = 0; i < std::min(items->childCount(), C::kItemsPerCategory); ++i)
            if (!items->child(i)->GetComponent<eng::Image>())
                problems.push_back("item button " + std::to_string(i) + " has no Image to show its item");
    }
    if (categories) {
        if (categories->childCount() == 0) problems.push_back("the category strip has no category buttons");
        // A category button's sibling index is used directly as an index into WholeImage_renderer,
        // so the two counts have to agree.
        if (static_cast<size_t>(categories->childCount()) != c.WholeImage_renderer.size())
            problems.push_back("WholeImage_renderer has " + std::to_string(c.WholeImage_renderer.size()) +
                               " pictures for " + std::to_string(categories->childCount()) + " categories");
    }
    int backgrounds = 0;
    for (size_t k = 0; k < c.WholeImage_renderer.size(); ++k) {
        eng::Image* image = c.WholeImage_renderer[k].Get();
        if (!image) {
            problems.push_back("WholeImage_renderer[" + std::to_string(k) + "] is missing");
            continue;
        }
        // The object's name alone decides which fade OnImageClicked uses, so only pictures with
        // this name need the extra layer and the burst.
        if (image->gameObject().name != C::kBackgroundName) continue;
        ++backgrounds;
        eng::GameObject* layer = image->gameObject().child(0);
        if (!layer || !layer->GetComponent<eng::Image>())
            problems.push_back("the background BG has no fade-in Image as its child 0");
    }
    if (backgrounds > 0 && !c.FinalPS) problems.push_back("FinalPS is missing, so the background changes without its burst");
    if (c.LoadedSprites.size() < static_cast<size_t>(C::kItemsPerCategory))
        problems.push_back("LoadedSprites needs at least " + std::to_string(C::kItemsPerCategory) + " entries");
    if (!c.MaskingImage) {
        problems.push_back("MaskingImage is missing, so taps during an item change overlap it");
    } else {
        auto* g = c.MaskingImage->GetComponent<eng::Graphic>();
        if (!g || !g->raycastTarget) problems.push_back("MaskingImage needs a Graphic that is a raycast target");
    }
    if (!c.MaxPoint) problems.push_back("MaxPoint is missing, so no picture can be taken");
    if (items && !Covers(c.OffDuringScreenShot, items))
        problems.push_back("OffDuringScreenShot does not hide the item strip, so pictures would show it");
    if (categories && !Covers(c.OffDuringScreenShot, categories))
        problems.push_back("OffDuringScreenShot does not hide the category strip, so pictures would show it");
    for (size_t i = 0; i < c.OffDuringScreenShot.size(); ++i)
        if (!c.OffDuringScreenShot[i]) problems.push_back("OffDuringScreenShot[" + std::to_string(i) + "] is missing");
    // The whole scene is searched, inactive objects included, because the notice need not sit
    // under the controller.
    bool notice = false;
    if (eng::Scene* scene = c.gameObject().scene())
        for (auto& root : scene->roots()) notice = notice || HoldsTaggedText(*root, C::kSavedNoticeTag);
    if (!notice)
        problems.push_back(std::string("there is no saved notice: an object tagged ") + C::kSavedNoticeTag + " with a Text");
    if (!c.gameObject().GetComponent<ShareUpdated>())
        problems.push_back("there is no ShareUpdated on the controller's object, so sharing does nothing");
}

const bool registered = [] {
    eng::Registry::Declare<C>("DecorationController")
        .Field("LoadedSprites", &C::LoadedSprites)
        .Field("WholeImage_renderer", &C::WholeImage_renderer)
        .Field("Container", &C::Container)
        .Field("MaskingImage", &C::MaskingImage)
        .Field("FinalPS", &C::FinalPS)
        .Field("MaxPoint", &C::MaxPoint)
        .Field("OffDuringScreenShot", &C::OffDuringScreenShot)
        // Buttons bind the form without an argument; the start-up form is called from code only.
        .Method("OnCategoryClick", static_cast<void (C::*)()>(&C::OnCategoryClick))
        .Method("OnImageClicked", &C::OnImageClicked)
        .Method("UpdateAlpha", &C::UpdateAlpha)
        .Method("UpdateAlpha2", &C::UpdateAlpha2)
        .Method("OnColorByNumber", &C::OnColorByNumber)
        .Method("OnShare", &C::OnShare)
        .Method("OnSaving", &C::OnSaving)
        .Method("CloseText", &C::CloseText)
        .Method("OnMainMenu", &C::OnMainMenu)
        .Method("LoadNextLevel", &C::LoadNextLevel)
        .Method("OnNextWashroom", &C::OnNextWashroom)
        .Method("GrabScreenShot", &C::GrabScreenShot)
        .Requires(RequireContent);
    return true;
}();

void PlayClick() {
    if (SoundController* sound = SoundController::Live()) sound->PlayClickSound();
}

// Sets the tint to white along with the alpha, so any other tint on the image is lost. A null
// object or one without an Image is passed over.
void SetWhiteAlpha(eng::GameObject* go, float alpha) {
    if (auto* image = go ? go->GetComponent<eng::Image>() : nullptr) image->color = {1, 1, 1, alpha};
}

void PlayFirstTween(eng::GameObject& button) {
    if (auto* tweener = button.GetComponent<UIElementTweener>()) tweener->PlayTween(0);
}

// Switches the Text component and leaves the tagged object active. FindWithTag skips inactive
// objects, so a notice hidden by deactivating it could not be found to be shown again.
void SetNoticeShown(bool shown) {
    eng::GameObject* notice = FindWithTag(C::kSavedNoticeTag);
    auto* text = notice ? notice->GetComponent<eng::Text>() : nullptr;
    if (!text) {
        eng::LogWarning(std::string("DecorationController: there is no saved notice (an object tagged ") + C::kSavedNoticeTag +
                        " with a Text)");
        return;
    }
    text->SetEnabled(shown);
    SavedNotice::Show(notice, shown);
}

// A screen coordinate as a picture side in whole pixels; 0 (nothing to take) beyond what a picture
// may hold, which only a misplaced marker gives.
int PictureSide(float coordinate) {
    const float side = std::fabs(coordinate);
    // Written as a negated "not above the limit" so that NaN, for which every comparison is false,
    // also gives 0. The sign is dropped and the fraction cut off: -640.7 gives 640.
    if (!(side <= static_cast<float>(eng::kMaxPictureSide))) return 0;
    return static_cast<int>(side);
}

}  // namespace

std::string DecorationController::ItemPath(const std::string& sceneName, const std::string& categoryName, int item) {
    return sceneName + "/" + categoryName + "/" + std::to_string(item);
}

// "Washroom12DressUp" gives 12; "WashroomDressUp" and "Washroom1CleanUp" give 0. Callers read 0 as
// "not a washroom scene", which is also what a number of 0 in the name comes to.
int DecorationController::WashroomNumber(const std::string& sceneName) {
    constexpr std::string_view kPrefix = "Washroom", kSuffix = "DressUp";
    const std::string_view scene = sceneName;
    // The length must leave one to four characters between prefix and suffix, so 16 to 19 in all.
    // That keeps the two from overlapping, gives std::stoi a text that is not empty, and keeps its
    // result well inside int.
    if (scene.size() <= kPrefix.size() + kSuffix.size() || scene.size() > kPrefix.size() + kSuffix.size() + 4 ||
        !scene.starts_with(kPrefix) || !scene.ends_with(kSuffix))
        return 0;
    const std::string_view number = scene.substr(kPrefix.size(), scene.size() - kPrefix.size() - kSuffix.size());
    if (!std::all_of(number.begin(), number.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) return 0;
    return std::stoi(std::string(number));
}

// Prefers a picture under the scene's own name and otherwise falls back to the folder with the
// washroom's number: "Washroom2DressUp/Sink/4" becomes "art/decoration2/Sink/4". The fallback is
// not looked up here, and a scene that is no washroom gets its first path back even when nothing
// was found there.
std::string DecorationController::ItemContentPath(const std::string& sceneName, const std::string& categoryName,
                                                  int item) {
    const std::string name = ItemPath(sceneName, categoryName, item);
    if (eng::Content::IsSafePath(name) && eng::Content::Resolve(name, {".png"})) return name;
    const int washroom = WashroomNumber(sceneName);
    if (washroom <= 0) return name;
    return "art/decoration" + std::to_string(washroom) + "/" + categoryName + "/" + std::to_string(item);
}

eng::GameObject* DecorationController::itemStrip() const { return Container ? Container->gameObject().child(0) : nullptr; }

eng::GameObject* DecorationController::categoryStrip() const {
    return Container ? Container->gameObject().child(1) : nullptr;
}

// Gives the first button when the index has none, and null only for a missing or empty strip.
// PicturesLoadedAtStart asks quietly and OnStart asks with logging, so one problem is not reported
// twice.
eng::GameObject* DecorationController::CategoryButton(int index, bool logProblems) const {
    eng::GameObject* strip = categoryStrip();
    if (!strip || strip->childCount() == 0) {
        if (logProblems)
            eng::LogError("DecorationController: there are no category buttons (Container / 1); no items are shown");
        return nullptr;
    }
    eng::GameObject* button = strip->child(index);
    if (!button) {
        // Only another scene's strip could have more categories; its first one is the one to show.
        if (logProblems)
            eng::LogWarning("DecorationController: there is no category " + std::to_string(index) + "; category 0 is shown");
        button = strip->child(0);
    }
    return button;
}

void DecorationController::OnStart() {
    SavedNotice::Prepare(FindWithTag(kSavedNoticeTag));
    // The stored category counts only on the way back from colouring. The flag is cleared after it
    // is read, or the next ordinary visit would also reopen the old category.
    if (!BackFromPixelArt) LastSelectedCategoryIndex = 0;
    BackFromPixelArt = false;
    if (eng::GameObject* button = CategoryButton(LastSelectedCategoryIndex, true)) OnCategoryClick(button);
}

// Has to choose the same category as OnStart, so it reads the flag without clearing it and is of
// use only before OnStart has run. The scene name comes from the controller's own object, not from
// the active scene.
void DecorationController::PicturesLoadedAtStart(std::vector<std::string>& paths) const {
    // The items of the category OnStart opens; those of the others load when their tab is tapped.
    const eng::GameObject* button = CategoryButton(BackFromPixelArt ? LastSelectedCategoryIndex : 0, false);
    const eng::Scene* scene = gameObject().scene();
    if (!button || !scene) return;
    for (int i = 0; i < kItemsPerCategory; ++i) paths.push_back(ItemContentPath(scene->name, button->name, i));
    // The saved notice's card, which OnStart builds and a save shows.
    paths.push_back(SavedNotice::kCardPicture);
    paths.push_back(SavedNotice::kIconPicture);
}

void DecorationController::SoundsPlayedAtStart(std::vector<std::shared_ptr<eng::AudioClip>>& clips) const {
    // OnStart opens its category as a tap would, with the click.
    if (SoundController* sound = SoundController::Live()) SoundController::NameClip(sound->ClickSound.Get(), clips);
}

void DecorationController::OnUpdate() {
    // One press is one step back. Checking the key on every frame it is held would let a press
    // made in the colouring area, whose back key returns here, carry on to washroom selection.
    if (eng::Input::backKeyDown()) OnMainMenu();
}

// The start-up form: unlike a tap it plays no button tween and leaves LastSelectedCategoryIndex as
// it is.
void DecorationController::OnCategoryClick(eng::GameObject* button) {
    if (!button) return;
    PlayClick();
    // Set before OpenCategory, whose call to MarkChosen reads it to find the part and the tab to
    // highlight.
    CurrentlySelectedCategoryIndex = button->siblingIndex();
    OpenCategory(*button);
}

void DecorationController::OnCategoryClick() {
    eng::GameObject* pressed = eng::EventSystem::currentSelectedGameObject();
    // The parent test makes sure the sibling index counts within the category strip. The index of
    // a button from elsewhere would pick an unrelated part.
    if (!pressed || pressed->parent() != categoryStrip()) {
        eng::LogError("DecorationController: OnCategoryClick without a pressed category button; nothing changes");
        return;
    }
    PlayClick();
    PlayFirstTween(*pressed);
    CurrentlySelectedCategoryIndex = pressed->siblingIndex();
    OpenCategory(*pressed);
    // Remembered for OnStart, which opens this tab again after a visit to the colouring area.
    LastSelectedCategoryIndex = CurrentlySelectedCategoryIndex;
}

// One number i serves as picture number, LoadedSprites slot and position in the item strip, so the
// order of the buttons is the order of the files. Each slot is overwritten even when loading gives
// nothing, so no item of the previous category stays behind.
void DecorationController::OpenCategory(eng::GameObject& button) {
    if (LoadedSprites.size() < static_cast<size_t>(kItemsPerCategory)) LoadedSprites.resize(kItemsPerCategory);
    const std::string scene = eng::SceneManager::activeSceneName();
    eng::GameObject* items = itemStrip();
    for (int i = 0; i < kItemsPerCategory; ++i) {
        // A missing picture (logged by the loader) leaves the button without one.
        std::shared_ptr<eng::Sprite> sprite = eng::Assets::Load<eng::Sprite>(ItemContentPath(scene, button.name, i));
        LoadedSprites[static_cast<size_t>(i)] = sprite;
        eng::GameObject* item = items ? items->child(i) : nullptr;
        if (auto* image = item ? item->GetComponent<eng::Image>() : nullptr) image->sprite = sprite;
    }
    // Comes after the loading, since it compares the new button sprites with the one the room
    // shows.
    MarkChosen();
}

// Highlights the open tab and one item. With a negative `chosen` it looks for the item whose asset
// path equals that of the part's current sprite; if several match the last one wins, and if none
// does every item gets the tint. Paths are compared, not pointers, so a sprite loaded separately
// still matches.
void DecorationController::MarkChosen(int chosen) {
    const int k = CurrentlySelectedCategoryIndex;
    eng::Image* part = k >= 0 && static_cast<size_t>(k) < WholeImage_renderer.size()
                           ? WholeImage_renderer[static_cast<size_t>(k)].Get()
                           : nullptr;
    eng::GameObject* items = itemStrip();
    if (chosen < 0 && part && part->sprite && items)
        for (int i = 0; i < items->childCount(); ++i)
            if (auto* image = items->child(i)->GetComponent<eng::Image>())
                if (image->sprite && image->sprite->assetPath == part->sprite->assetPath) chosen = i;
    auto mark = [](eng::GameObject* strip, int index) {
        if (!strip) return;
        for (int i = 0; i < strip->childCount(); ++i)
            if (auto* image = strip->child(i)->GetComponent<eng::Image>()) {
                // The alpha is carried over, so marking changes the tint of a button but not how
                // transparent it is.
                const float alpha = image->color.a;
                image->color = i == index ? eng::Color{1, 1, 1, alpha} : eng::Color{kNotChosenTint.r, kNotChosenTint.g, kNotChosenTint.b, alpha};
            }
    };
    mark(categoryStrip(), k);
    mark(items, chosen);
}

void DecorationController::OnImageClicked() {
    eng::GameObject* pressed = eng::EventSystem::currentSelectedGameObject();
    if (!pressed || pressed->parent() != itemStrip()) {
        eng::LogError("DecorationController: OnImageClicked without a pressed item button; nothing changes");
        return;
    }
    if (SoundController* sound = SoundController::Live()) sound->PlaySmallTaskDoneSound();
    PlayFirstTween(*pressed);
    CurrentlySelectedImageIndex = pressed->siblingIndex();
    // The index is passed explicitly because the part still shows its old sprite until the fade
    // swaps it; a search by path would mark the previous item.
    MarkChosen(CurrentlySelectedImageIndex);
    auto* shown = pressed->GetComponent<eng::Image>();
    // The routine gets its own shared pointer, so the sprite stays alive even if the item strip is
    // refilled during the fade.
    std::shared_ptr<eng::Sprite> sprite = shown ? shown->sprite : nullptr;

    const int k = CurrentlySelectedCategoryIndex;
    eng::Image* target = k >= 0 && static_cast<size_t>(k) < WholeImage_renderer.size()
                             ? WholeImage_renderer[static_cast<size_t>(k)].Get()
                             : nullptr;
    if (!target) {
        // Without a picture to change there is no change to wait for, so the mask stays away.
        eng::LogError("DecorationController: there is no washroom picture for category " + std::to_string(k) +
                      " (WholeImage_renderer)");
        return;
    }
    // The background crossfades through its child layer, so the room is not left without one; any
    // other part fades out and comes back with the new sprite.
    if (target->gameObject().name == kBackgroundName) {
        StartRoutine(changeItemEffectBG(eng::Handle<eng::Image>(target), sprite));
        if (FinalPS) FinalPS->Play();
    } else {
        StartRoutine(changeItemEffect(eng::Handle<eng::Image>(target), sprite));
    }
    // Putting the mask up after starting the routine is soon enough, because both routines wait
    // before they take it down.
    SetMask(true);
}

// Applies to whatever tempItem points at when the tween ticks, so a second fade started too early
// would redirect the first.
void DecorationController::UpdateAlpha(float value) { SetWhiteAlpha(tempItem.Get(), value); }

void DecorationController::UpdateAlpha2(float value) {
    eng::GameObject* item = tempItem.Get();
    SetWhiteAlpha(item ? item->child(0) : nullptr, value);
}

// Starts the tween and returns at once; a caller that needs the end has to wait for the same
// number of seconds. The tween holds a handle instead of `this`, so a tick after the controller is
// gone does nothing.
void DecorationController::Fade(float from, float to, float seconds, void (DecorationController::*apply)(float)) {
    eng::Handle<DecorationController> self(this);
    eng::Tweens::Value(&gameObject(), from, to, seconds, [self, apply](float v) {
        if (DecorationController* c = self.Get()) (c->*apply)(v);
    }).SetEase(eng::Ease::Linear);
}

void DecorationController::SetMask(bool shown) {
    if (MaskingImage) MaskingImage->SetActive(shown);
}

// The parameters are taken by value because the routine runs on after its caller has returned,
// when references to the caller's variables would dangle.
eng::Routine DecorationController::changeItemEffect(eng::Handle<eng::Image> SelectedItem,
                                                    std::shared_ptr<eng::Sprite> SelectedSprite) {
    tempItem = SelectedItem ? eng::Handle<eng::GameObject>(&SelectedItem->gameObject()) : eng::Handle<eng::GameObject>();
    Fade(1, 0, kPartFadeOutSeconds, &DecorationController::UpdateAlpha);
    co_await eng::Seconds(kPartFadeOutSeconds);
    // The swap falls at the end of the fade-out, when the part is invisible, so no jump is seen.
    // The handle is checked again because the image may have gone during the wait.
    if (eng::Image* item = SelectedItem.Get()) item->sprite = SelectedSprite;
    Fade(0, 1, kPartFadeInSeconds, &DecorationController::UpdateAlpha);
    co_await eng::Seconds(kPartFadeInSeconds);
    SetMask(false);
}

eng::Routine DecorationController::changeItemEffectBG(eng::Handle<eng::Image> SelectedItem,
                                                      std::shared_ptr<eng::Sprite> SelectedSprite) {
    tempItem = SelectedItem ? eng::Handle<eng::GameObject>(&SelectedItem->gameObject()) : eng::Handle<eng::GameObject>();
    eng::GameObject* layerObject = tempItem ? tempItem->child(0) : nullptr;
    eng::Handle<eng::Image> layer(layerObject ? layerObject->GetComponent<eng::Image>() : nullptr);
    // The layer gets the new sprite first, then fades in while the old background fades out.
    if (layer) layer->sprite = SelectedSprite;
    Fade(1, 0, kBackgroundFadeSeconds, &DecorationController::UpdateAlpha);
    Fade(0, 1, kBackgroundFadeSeconds, &DecorationController::UpdateAlpha2);
    // This wait has to cover the whole fade, or a tween still running would overwrite the colours
    // set below.
    co_await eng::Seconds(kBackgroundChangeSeconds);
    // The background takes over the new sprite at full alpha before the layer is cleared, with no
    // wait between, so the handover does not show. It leaves the layer transparent for the next
    // change.
    if (eng::Image* background = SelectedItem.Get()) {
        background->sprite = SelectedSprite;
        background->color = {1, 1, 1, 1};
    }
    if (layer) layer->color = {1, 1, 1, 0};
    SetMask(false);
}

void DecorationController::OnColorByNumber() {
    // Each washroom has its own puzzle: washroom N's decoration scene opens puzzle N - 1 (any
    // other scene the first one), and the colouring area returns to this scene.
    const std::string scene = eng::SceneManager::activeSceneName();
    // "Washroom3DressUp" gives 3 and so puzzle 2; any other scene gives 0, raised to 1, and so
    // puzzle 0. Both values are set before the scene change because TextureListNew reads the
    // puzzle number when it starts.
    TextureListNew::selectedimage = std::max(WashroomNumber(scene), 1) - 1;
    TextureListNew::LastSelectedSceneName = scene;
    PlayClick();
    SceneChangeController::Change(kPixelartScene, false);
}

void DecorationController::OnShare() {
    if (SoundController* sound = SoundController::Live()) sound->PlayScreenShotSound();
    StartRoutine(GrabScreenShot(kSharingReason));
}

void DecorationController::OnSaving() {
    if (SoundController* sound = SoundController::Live()) sound->PlayScreenShotSound();
    StartRoutine(GrabScreenShot(kSavingReason));
}

// GrabScreenShot calls this by its registered name through CallLater, so the name, the
// registration and that string have to change together.
void DecorationController::CloseText() { SetNoticeShown(false); }

void DecorationController::OnMainMenu() {
    PlayClick();
    SceneChangeController::LoadDirectly(kWashroomSelectionScene);
}

void DecorationController::LoadNextLevel(std::string LevelName) {
    PlayClick();
    SceneChangeController::Change(LevelName, false);
    // Moving on is not a return from colouring, so the next decoration scene starts at category 0.
    BackFromPixelArt = false;
}

std::string DecorationController::NextWashroomScene(int washroom) {
    // Washrooms ship one by one; the Next button skips those whose stage is not in the content yet.
    constexpr int kWashrooms = 8;
    // From washroom 3 it tries "Washroom4CleanUp" up to "Washroom8CleanUp" and takes the first
    // whose scene file exists. From 8, from 0, or when none exists, the selection scene is the
    // answer.
    if (washroom >= 1)
        for (int n = washroom + 1; n <= kWashrooms; ++n) {
            const std::string scene = "Washroom" + std::to_string(n) + "CleanUp";
            if (eng::Content::Resolve("scenes/" + scene, {".json"})) return scene;
        }
    return "WashroomSelection";
}

void DecorationController::OnNextWashroom() {
    // The active scene is "Washroom<n>DressUp"; any other name counts as past the last washroom.
    const std::string name = eng::SceneManager::activeSceneName();
    int washroom = 0;
    // The length test comes first, so name[8], the character after "Washroom", exists. It also
    // allows a single digit only: "Washroom3DressUp" gives 3, while "Washroom10DressUp" is too
    // long, stays 0 and leads to the selection scene.
    if (name.size() == std::string("Washroom1DressUp").size() && name.starts_with("Washroom") &&
        name.ends_with("DressUp") && name[8] >= '1' && name[8] <= '8')
        washroom = name[8] - '0';
    LoadNextLevel(NextWashroomScene(washroom));
}

// MaxPoint must be set; GrabScreenShot tests it before calling. A marker under a canvas is
// converted by the root canvas, any other by the main camera, and without a camera its world
// position is used unchanged.
eng::Vec2 DecorationController::MaxPointOnScreen() const {
    const eng::Vec3 world = MaxPoint->position();
    if (auto* canvas = MaxPoint->gameObject().GetComponentInParent<eng::Canvas>())
        return canvas->rootCanvas()->WorldToScreen(world);
    if (eng::Camera* camera = eng::Camera::main()) return camera->WorldToScreenPoint(world).xy();
    return world.xy();
}

// Hides the overlays, lets a frame be drawn without them, captures, restores them and then shares
// or saves. The steps are spread over several frames, so the reason is taken by value and the
// hidden objects are kept in the routine itself.
eng::Routine DecorationController::GrabScreenShot(std::string ReasonForSS) {
    // Only what is shown now is hidden, and only that is shown again: an overlay that is off at
    // rest (the mask, say) must stay off afterwards.
    std::vector<eng::Handle<eng::GameObject>> hidden;
    // Found before anything is hidden: the notice itself may be among what is.
    const std::vector<eng::GameObject*> earlierSave = SavedNotice::Shown(FindWithTag(kSavedNoticeTag));
    for (auto& h : OffDuringScreenShot) {
        if (!h || !h->activeSelf()) continue;
        h->SetActive(false);
        hidden.push_back(h);
    }
    // Nor is what still shows of an earlier save (its card, flash or flying picture) in the picture.
    for (eng::GameObject* go : earlierSave) {
        go->SetActive(false);
        // Kept as a handle from here on, because the object may be destroyed during the waits
        // below; showAgain passes over those that are gone.
        hidden.emplace_back(go);
    }
    auto showAgain = [&hidden] {
        for (auto& h : hidden)
            if (h) h->SetActive(true);
    };
    // Every frame is drawn in the frame's draw phase, before the end-of-frame routines; the frame
    // drawn now already leaves the hidden objects out.
    co_await eng::EndOfFrame();

    int width = 0, height = 0;
    if (MaxPoint) {
        // The picture runs from screen point (0, 0) to the marker, so a marker at (1080.4, 1500)
        // gives 1080 x 1500.
        const eng::Vec2 corner = MaxPointOnScreen();
        width = PictureSide(corner.x);
        height = PictureSide(corner.y);
    } else {
        eng::LogError("DecorationController: MaxPoint is missing; no picture is taken");
    }
    texture = std::make_shared<eng::Picture>(width, height, eng::PixelFormat::RGB8);
    co_await eng::EndOfFrame();

    // Asked for at the end of a frame, the capture is served in that frame after drawing, so by
    // the next frame it is there unless nothing draws.
    auto captured = std::make_shared<std::shared_ptr<eng::Picture>>();
    // Without a marker, or with one out of range, the picture has no area, so no capture is asked
    // for and the routine ends at the error below.
    if (!texture->Empty()) {
        eng::ScreenCapture::Request({0, 0, width, height},
                                    [captured](std::shared_ptr<eng::Picture> picture) { *captured = std::move(picture); });
        co_await eng::NextFrame();
    }
    // Null here means that no capture arrived in time. The callback shares ownership of the slot
    // it writes to, so it may still run after this routine has ended.
    const bool taken = *captured && (*captured)->width() == width && (*captured)->height() == height;
    if (taken) {
        texture->SetPixels32((*captured)->GetPixels32());
        texture->Apply();
    }
    // Comes before the result is looked at, so a failed capture also gives the player the buttons
    // back.
    showAgain();
    if (!taken) {
        eng::LogError("DecorationController: the screen could not be captured (" + std::to_string(width) + " x " +
                      std::to_string(height) + "); nothing is " + (ReasonForSS == kSavingReason ? "saved" : "shared"));
        co_return;
    }

    if (ReasonForSS == kSharingReason) {
        if (auto* share = gameObject().GetComponent<ShareUpdated>()) share->ShareScreenshotWithText(texture);
        else eng::LogError("DecorationController: there is no ShareUpdated on " + gameObject().Path() + "; nothing is shared");
    } else if (ReasonForSS == kSavingReason) {
        const std::vector<uint8_t> png = eng::EncodePng(*texture);
        // An encoder that returns no bytes skips the save, so no empty file reaches the gallery.
        if (!png.empty()) eng::Platform::gallery().SaveImage(kGalleryAlbum, GalleryPictureName(PictureClock::Now()), png);
        // The notice shows whatever became of the save; nothing else tells the player anything. It
        // comes with a flash and the picture flying into the gallery, and says where the album is.
        eng::GameObject* notice = FindWithTag(kSavedNoticeTag);
        // getenv gives null when HOME is not set, and a std::string must not be built from null,
        // hence the empty text instead.
        const char* home = std::getenv("HOME");
        SavedNotice::SetWhere(notice, kGalleryAlbum,
                              SavedNotice::ShortPath(eng::Platform::gallery().AlbumLocation(kGalleryAlbum), home ? home : ""));
        SetNoticeShown(true);
        SavedNotice::PlaySaved(notice, texture);
        CallLater("CloseText", kSavedNoticeSeconds);
    }
}

}  // namespace game
