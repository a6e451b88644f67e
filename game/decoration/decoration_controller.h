#pragma once
// The decoration scene that follows each clean-up stage: a strip of categories (one per changeable
// part of the washroom) and a strip of five items of the category shown. Tapping an item cross-fades
// that part of the washroom to the item's picture; the background also gets a particle burst. The
// scene also captures the washroom to save it to the gallery or share it, opens the colouring area
// and goes back to washroom selection.
//
// Layout the code relies on:
//   Container / 0          the item strip: its first five children are the item buttons, in item
//                          order, each with an Image (its picture is the item), a Button bound to
//                          OnImageClicked and a UIElementTweener
//   Container / 1          the category strip: its children are the category buttons; a button's
//                          sibling index is its category, its object name the category's folder in
//                          the content; each has an Image, a Button bound to OnCategoryClick and a
//                          UIElementTweener
//   WholeImage_renderer[k] the washroom picture that category k changes; the one whose object is
//                          named "BG" is the background, whose child 0 is a second image of the same
//                          size, transparent at rest, that the new background fades in on
//   MaskingImage           a full-screen raycast target above everything else, inactive at rest
//   the object tagged "SavingGallery"   the saved notice: active, with its Text disabled at rest
//   ShareUpdated           on the same object as this controller, for the share button
//
// The item pictures are named "<active scene>/<category button's name>/<0 to 4>", for example
// "Washroom3DressUp/TUB/2". The shipped art keeps washroom N's decoration pictures in the content
// folder art/decorationN/, so a name that is not a content path of its own is found there
// ("art/decoration3/TUB/2").
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/run_reset.h"
#include "engine/core/transform.h"
#include "engine/render/picture.h"
#include "engine/render/sprite.h"
#include "engine/time/routine.h"

namespace eng {
class Image;
class ParticleSystem;
}  // namespace eng

namespace game {

class DecorationController : public eng::Component {
public:
    static constexpr int kItemsPerCategory = 5;
    // An ordinary part fades out, changes picture and fades in; the taps wait for all of it.
    static constexpr float kPartFadeOutSeconds = 0.1f;
    static constexpr float kPartFadeInSeconds = 1.5f;
    // The background and its fade-in layer cross-fade together; the change ends a little later.
    static constexpr float kBackgroundFadeSeconds = 0.5f;
    static constexpr float kBackgroundChangeSeconds = 0.6f;
    static constexpr float kSavedNoticeSeconds = 2.0f;
    static constexpr const char* kBackgroundName = "BG";
    static constexpr const char* kSavedNoticeTag = "SavingGallery";
    static constexpr const char* kSharingReason = "sharing";
    static constexpr const char* kSavingReason = "saving";

    // True while the player is on the way back from the colouring area: the next decoration scene
    // then reopens the category that was shown when the player left.
    static eng::RunLong<bool> BackFromPixelArt;

    // The item pictures of the category shown now (at least five entries; overwritten on each
    // category change).
    std::vector<std::shared_ptr<eng::Sprite>> LoadedSprites;
    // The washroom pictures, one per category, in the order of the category buttons.
    std::vector<eng::Handle<eng::Image>> WholeImage_renderer;
    // Parent of the two strips: child 0 the items, child 1 the categories.
    eng::Handle<eng::Transform> Container;
    // Swallows taps while an item change runs.
    eng::Handle<eng::GameObject> MaskingImage;
    // Played when the background changes.
    eng::Handle<eng::ParticleSystem> FinalPS;

    // The last captured picture (RGB, 8 bits per channel); replaced by each capture.
    std::shared_ptr<eng::Picture> texture;
    // The top-right corner of the captured area; the bottom-left corner is the screen's.
    eng::Handle<eng::RectTransform> MaxPoint;
    // Hidden while the picture is taken (buttons, strips, overlays).
    std::vector<eng::Handle<eng::GameObject>> OffDuringScreenShot;

    void OnStart() override;
    void OnUpdate() override;
    void PicturesLoadedAtStart(std::vector<std::string>& paths) const override;
    void SoundsPlayedAtStart(std::vector<std::shared_ptr<eng::AudioClip>>& clips) const override;

    // The start-up form: opens the category of this button without a tween and without
    // remembering it for the way back from the colouring area.
    void OnCategoryClick(eng::GameObject* button);
    // The form bound to the category buttons; the pressed button is the UI's selected object.
    void OnCategoryClick();
    // Bound to the item buttons; the pressed button is the UI's selected object.
    void OnImageClicked();
    // The opacity of the picture being changed, and of the background's fade-in layer.
    void UpdateAlpha(float value);
    void UpdateAlpha2(float value);

    void OnColorByNumber();
    void OnShare();
    void OnSaving();
    // Hides the saved notice.
    void CloseText();
    void OnMainMenu();
    void LoadNextLevel(std::string LevelName);
    // Bound to the "Next" button of every decoration scene: LoadNextLevel with NextWashroomScene of
    // the active scene's washroom.
    void OnNextWashroom();
    // What follows washroom `washroom`'s decoration: the clean-up stage of the next washroom whose
    // scene the content ships, or "WashroomSelection" after the last one (and for a number outside
    // 1 to 8).
    static std::string NextWashroomScene(int washroom);

    eng::Routine changeItemEffect(eng::Handle<eng::Image> SelectedItem, std::shared_ptr<eng::Sprite> SelectedSprite);
    eng::Routine changeItemEffectBG(eng::Handle<eng::Image> SelectedItem, std::shared_ptr<eng::Sprite> SelectedSprite);
    // Captures the washroom without OffDuringScreenShot, then shares it ("sharing") or saves it to
    // the gallery ("saving"); any other reason only captures.
    eng::Routine GrabScreenShot(std::string ReasonForSS);

    // What the scene shows now, for tests and diagnostics.
    int currentCategoryIndex() const { return CurrentlySelectedCategoryIndex; }
    int currentImageIndex() const { return CurrentlySelectedImageIndex; }
    static int lastSelectedCategoryIndex() { return LastSelectedCategoryIndex; }
    eng::GameObject* itemStrip() const;
    eng::GameObject* categoryStrip() const;
    // The name of item `item` of a category: "<scene>/<category>/<item>".
    static std::string ItemPath(const std::string& sceneName, const std::string& categoryName, int item);
    // N for "Washroom<N>DressUp", else 0.
    static int WashroomNumber(const std::string& sceneName);
    // The content path that item is loaded from: its name when the content holds a picture of
    // that path, else, for "Washroom<N>DressUp", "art/decoration<N>/<category>/<item>".
    static std::string ItemContentPath(const std::string& sceneName, const std::string& categoryName, int item);

    // The tint of the category tabs and item cards that are not chosen; the open tab and the card of
    // the part the room shows are in full colour, so a child sees what is chosen.
    static constexpr eng::Color kNotChosenTint{0.7f, 0.7f, 0.78f, 1};

private:
    // Category button `index`, or the first when there is none of that index; nullptr when the
    // strip has no buttons.
    eng::GameObject* CategoryButton(int index, bool logProblems) const;
    void OpenCategory(eng::GameObject& button);
    // Marks the open category tab and the item card `chosen` (-1: the card of the part the room shows).
    void MarkChosen(int chosen = -1);
    void SetMask(bool shown);
    void Fade(float from, float to, float seconds, void (DecorationController::*apply)(float));
    // Where MaxPoint shows on the screen, through the camera that draws it.
    eng::Vec2 MaxPointOnScreen() const;

    int32_t CurrentlySelectedCategoryIndex = 0;
    int32_t CurrentlySelectedImageIndex = 0;
    eng::Handle<eng::GameObject> tempItem;
    static eng::RunLong<int32_t> LastSelectedCategoryIndex;
};

}  // namespace game
