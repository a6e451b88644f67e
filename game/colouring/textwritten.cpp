/*
 * Builds a colour-by-number puzzle from a picture and keeps count of its cells. startAlgorithm
 * runs textAlgorithm as a routine: it resets the shared counts, clones a label per pixel and a
 * button per palette colour, and has GreyCheckFun compare the fill picture with the labels. While
 * the component is enabled, two EventManager events call DisbaleButton and OnImageComplete, which
 * read those counts to show what is finished. A palette tap sets FinalColor and FinalTxtIndex.
 * Labels and counts are static, so a new build must clear them first.
 */
#include "game/colouring/textwritten.h"

#include <charconv>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/colouring/event_manager.h"
#include "game/colouring/painting_script.h"
#include "game/colouring/test_pan.h"
#include "game/decoration/decoration_controller.h"
#include "game/shell/sound_controller.h"

namespace game {

namespace {

using C = textwritten;

std::shared_ptr<eng::Picture> PictureOf(eng::GameObject* go) {
    auto* renderer = go ? go->GetComponent<eng::SpriteRenderer>() : nullptr;
    return renderer && renderer->sprite ? renderer->sprite->texture() : nullptr;
}

// A palette number written as a name or a label, or -1 for anything else.
int ParseNumber(std::string_view text) {
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is not a digit without reporting an error, so
    // the end test is what rejects "12a"; the sign test rejects "-3", and an empty text is an
    // error.
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return -1;
    return value;
}

eng::Text* ChildText(eng::GameObject& button) {
    for (auto& child : button.children())
        if (auto* text = child->GetComponent<eng::Text>()) return text;
    return nullptr;
}

// Each chain of tests reports its first broken link only, because the later tests go through the
// object the earlier ones found missing.
void RequireContent(eng::Component& component, std::vector<std::string>& problems) {
    auto& c = static_cast<C&>(component);
    if (!c.textObj || !c.textObj->GetComponent<eng::Text>()) problems.push_back("textObj needs a label with a Text");
    else if (!c.textObj->parent()) problems.push_back("textObj needs a parent to clone the labels under");
    if (!c.ColorButton || !c.ColorButton->GetComponent<eng::Image>())
        problems.push_back("ColorButton needs a palette button with an Image");
    else if (!c.ColorButton->child(1)) problems.push_back("ColorButton needs its done mark as child 1");
    if (!c.ImageBoard || !c.ImageBoard->child(0) || !c.ImageBoard->child(1))
        problems.push_back("ImageBoard needs the colour picture as child 0 and the fill picture as child 1");
    if (!c.ImageCompletePanel) problems.push_back("ImageCompletePanel is missing, so a finished picture shows nothing");
    if (!c.LoadingPanel) problems.push_back("LoadingPanel is missing");
    if (!c.Camera || !c.Camera->GetComponent<eng::Camera>()) problems.push_back("Camera needs the colouring camera");
}

const bool registered = [] {
    eng::Registry::Declare<C>("textwritten")
        .Field("textObj", &C::textObj)
        .Field("ColorButton", &C::ColorButton)
        .Field("ImageBoard", &C::ImageBoard)
        .Field("ImageCompletePanel", &C::ImageCompletePanel)
        .Field("LoadingPanel", &C::LoadingPanel)
        .Field("Camera", &C::Camera)
        .Method("startAlgorithm", &C::startAlgorithm)
        .Method("OnPaletClick", &C::OnPaletClick)
        .Method("OnImageComplete", &C::OnImageComplete)
        .Method("DisbaleButton", &C::DisbaleButton)
        .Method("backtohome", &C::backtohome)
        .Method("hideCompletionPanel", &C::hideCompletionPanel)
        .Method("printTextTable", &C::printTextTable)
        .Requires(RequireContent);
    return true;
}();

}  // namespace

// Exact halves show the rule: 0.25 becomes 2.5, then 2, so 0.2, while 0.75 becomes 7.5, then 8, so
// 0.8.
float textwritten::RoundToTenth(float v) {
    // nearbyint rounds halves to even in the default rounding mode.
    return static_cast<float>(std::nearbyint(static_cast<double>(v) * 10.0) / 10.0);
}

eng::Vec3 textwritten::RoundedColour(eng::Color c) { return {RoundToTenth(c.r), RoundToTenth(c.g), RoundToTenth(c.b)}; }

// Exact float comparison works because both sides come out of RoundToTenth, which gives the same
// bits for the same tenth. A colour that was not rounded first would mostly miss.
int textwritten::PaletteIndex(eng::Vec3 rounded) const {
    for (size_t k = 0; k < rgb.size(); ++k)
        if (rgb[k].x == rounded.x && rgb[k].y == rounded.y && rgb[k].z == rounded.z) return static_cast<int>(k);
    return -1;
}

eng::Text* textwritten::Label(int64_t i) {
    const auto& labels = TextsObj.get();
    if (i < 0 || i >= static_cast<int64_t>(labels.size())) return nullptr;
    return labels[static_cast<size_t>(i)].Get();
}

// Ten digits are enough for any palette size, since labels and buttons show nothing but
// std::to_string of a number. Font and size are read from the templates that get cloned.
void textwritten::TextsShownAtStart(std::vector<TextShownAtStart>& texts) const {
    auto digitsOf = [&texts](const eng::Text* text) {
        if (text) texts.push_back({"0123456789", text->font, text->fontSize});
    };
    if (textObj) digitsOf(textObj->GetComponent<eng::Text>());
    if (ColorButton) digitsOf(ChildText(*ColorButton));
}

void textwritten::OnEnable() {
    EventManager::CorrectColor.Add(this, &C::OnImageComplete);
    EventManager::SingleColorComplete.Add(this, &C::DisbaleButton);
}

// Must undo exactly what OnEnable added, or the events would go on calling a component that is
// switched off.
void textwritten::OnDisable() {
    EventManager::CorrectColor.Remove(this, &C::OnImageComplete);
    EventManager::SingleColorComplete.Remove(this, &C::DisbaleButton);
}

void textwritten::startAlgorithm() { StartRoutine(textAlgorithm()); }

eng::Routine textwritten::textAlgorithm() {
    // Nothing is reset before the next frame, so right after startAlgorithm returns the shared
    // counts still hold their earlier values.
    co_await eng::NextFrame();
    correctColors = 0;
    TotalColorsPixels = 0;
    TextsObj->clear();
    rgb.clear();
    textTable->clear();
    textColors.clear();
    tex = PictureOf(ImageBoard ? ImageBoard->child(0) : nullptr);
    grey = PictureOf(ImageBoard ? ImageBoard->child(1) : nullptr);
    if (!tex || !textObj || !textObj->parent()) {
        // Without a colour picture nothing is built and nothing can be painted.
        eng::LogWarning("textwritten: there is no colour picture or label template; no puzzle is built");
        tempwidth = 0;
        tempheight = 0;
        // The panel is scaled away on this early exit too, or it would go on covering the screen.
        if (LoadingPanel) eng::Tweens::Scale(LoadingPanel.Get(), {0, 0, 0}, kLoadingPanelSeconds).SetEase(eng::Ease::EaseOutExpo);
        co_return;
    }
    const int W = tex->width(), H = tex->height();
    tempwidth = static_cast<float>(W);
    tempheight = static_cast<float>(H);

    eng::GameObject* labelParent = textObj->parent();
    TextsObj->reserve(static_cast<size_t>(W) * H);
    textColors.reserve(static_cast<size_t>(W) * H);
    for (int r = 0; r < H; ++r) {
        for (int c = 0; c < W; ++c) {
            eng::GameObject* label = eng::World::Instantiate(*textObj, labelParent);
            auto* text = label->GetComponent<eng::Text>();
            // Transparent pixels get an entry as well. Skipping one would shift every later label
            // away from index c + r * W, which GreyCheckFun uses.
            TextsObj->push_back(text);
            text->text.clear();
            const eng::Color colour = tex->GetPixel(c, r);
            if (IsOpaque(colour)) {
                const eng::Vec3 rounded = RoundedColour(colour);
                int k = PaletteIndex(rounded);
                if (k < 0) {
                    rgb.push_back(rounded);
                    k = static_cast<int>(rgb.size()) - 1;
                }
                // Numbers follow first appearance: pixels red, blue, red get 0, 1, 0. The name,
                // such as "Text1", is what OnPaletClick compares to find the labels of a number.
                text->text = std::to_string(k);
                label->name = kLabelPrefix + std::to_string(k);
                text->color = eng::Color::Black();
            }
            textColors.push_back(eng::Color::Black());
            // Integer division keeps the positions whole: a width of 5 runs from -2 to 2, a width
            // of 4 from -2 to 1.
            label->transform().SetLocalPosition(
                {static_cast<float>(c - W / 2), static_cast<float>(r - H / 2), 0});
            label->SetActive(true);
        }
    }

    ColorButtons.clear();
    if (ColorButton && ColorButton->parent()) {
        eng::GameObject* strip = ColorButton->parent();
        for (size_t k = 0; k < rgb.size(); ++k) {
            eng::GameObject* button = eng::World::Instantiate(*ColorButton, strip);
            // The bare number as a name is a key: printTextTable looks it up in textTable and
            // OnPaletClick parses it. Button k also has to stay at index k of ColorButtons for
            // DisbaleButton.
            button->name = std::to_string(k);
            button->tag = kColorButtonTag;
            const eng::Vec3 p = rgb[k];
            if (eng::Text* number = ChildText(*button)) {
                number->text = std::to_string(k);
                // Weighted brightness picks a readable digit: yellow (1, 1, 0) gives 0.886 and a
                // black digit, blue (0, 0, 1) gives 0.114 and a white one.
                const bool light = 0.299f * p.x + 0.587f * p.y + 0.114f * p.z > 0.5f;
                number->color = light ? eng::Color::Black() : eng::Color::White();
            }
            if (auto* image = button->GetComponent<eng::Image>()) image->color = {p.x, p.y, p.z, 1};
            // The strip has no layout of its own: each button sits one button width after the last.
            if (auto* rt = button->rectTransform()) {
                const eng::Vec2 at = ColorButton->rectTransform()->anchoredPosition();
                rt->SetAnchoredPosition({at.x + kPaletteButtonWidth * static_cast<float>(k), at.y});
            }
            button->SetActive(true);
            ColorButtons.emplace_back(button);
        }
        if (auto* rt = strip->rectTransform())
            rt->SetSizeDelta({static_cast<float>(rgb.size()) * kPaletteButtonWidth, rt->sizeDelta().y});
    }

    // The first colour is selected in advance, so there is a valid choice before any palette tap.
    if (!rgb.empty()) {
        FinalColor = eng::Color{rgb[0].x, rgb[0].y, rgb[0].z, 1};
        FinalTxtIndex = 0;
    }
    // Has to come after the labels and buttons exist, as it reads the label texts and marks
    // finished buttons.
    GreyCheckFun();
    if (LoadingPanel) eng::Tweens::Scale(LoadingPanel.Get(), {0, 0, 0}, kLoadingPanelSeconds).SetEase(eng::Ease::EaseOutExpo);
}

// Adds to the counts and never resets them, so a second call without textAlgorithm's reset would
// double them. With three opaque cells numbered 0, one of them painted, the total is 3,
// correctColors is 1 and textTable["0"] is 2.
void textwritten::GreyCheckFun() {
    if (!tex) return;
    const int W = tex->width(), H = tex->height();
    for (int r = 0; r < H; ++r) {
        for (int c = 0; c < W; ++c) {
            if (!IsOpaque(tex->GetPixel(c, r))) continue;
            TotalColorsPixels += 1;
            const int64_t i = c + static_cast<int64_t>(r) * W;
            eng::Text* label = Label(i);
            if (!label) continue;
            // A fill picture of another size than the colour picture is never used (see
            // TextureListNew), so (c, r) is always inside it; a missing one reads as clear.
            const eng::Color fill = grey ? grey->GetPixel(c, r) : eng::Color::Clear();
            const int k = PaletteIndex(RoundedColour(fill));
            if (k >= 0 && label->text == std::to_string(k)) {
                // A clear fill can round to the palette's black, so a matching number alone does
                // not prove that the cell was painted.
                if (IsOpaque(fill)) {
                    correctColors += 1;
                    label->gameObject().SetActive(false);
                    continue;
                }
            }
            if (k >= 0) label->gameObject().SetActive(true);
            // Painted cells have left the loop body by now, so a number with all its cells painted
            // never gets an entry.
            ManageTextCounts(label->text);
        }
    }
    printTextTable();
}

void textwritten::ManageTextCounts(const std::string& text_number) { textTable.get()[text_number] += 1; }

// Shows the done mark on buttons whose number has no entry in textTable, that is, those already
// finished when the puzzle was built. Numbers finished later keep an entry and are left to
// DisbaleButton.
void textwritten::printTextTable() {
    for (size_t k = 0; k < ColorButtons.size(); ++k) {
        eng::GameObject* button = ColorButtons[k].Get();
        if (!button || textTable->contains(button->name)) continue;
        if (eng::GameObject* done = button->child(1)) done->SetActive(true);
    }
}

// Shows the done mark once the number's count is down to zero. A key without an entry is ignored.
void textwritten::DisbaleButton(std::string key) {
    auto it = textTable->find(key);
    if (it == textTable->end() || it->second > 0) return;
    const int k = ParseNumber(key);
    if (k < 0 || k >= static_cast<int>(ColorButtons.size())) return;
    if (eng::GameObject* button = ColorButtons[static_cast<size_t>(k)].Get())
        if (eng::GameObject* done = button->child(1)) done->SetActive(true);
}

void textwritten::OnImageComplete() {
    // Every CorrectColor event lands here, so with 399 of 400 cells correct nothing happens yet.
    if (correctColors.get() != TotalColorsPixels.get()) return;
    if (ImageCompletePanel) {
        ImageCompletePanel->SetActive(true);
        std::vector<eng::ParticleSystem*> bursts;
        ImageCompletePanel->GetComponentsInChildren(bursts);
        for (eng::ParticleSystem* burst : bursts) burst->Play();
    }
    if (SoundController* sound = SoundController::Live()) sound->PlayTaskDoneSound();
    if (Camera) {
        // Whatever pan and zoom the player left, the view returns to the origin, around which the
        // labels are laid out.
        Camera->transform().SetPosition({0, 0, -100});
        if (auto* cam = Camera->GetComponent<eng::Camera>()) cam->orthographicSize = kCompleteCameraSize;
        if (auto* pan = Camera->GetComponent<TestPan>())
            if (pan->gridmanager) pan->gridmanager->SetActive(false);
    }
}

void textwritten::OnPaletClick() {
    eng::GameObject* pressed = eng::EventSystem::currentSelectedGameObject();
    if (!pressed) return;
    const int k = ParseNumber(pressed->name);
    if (k < 0) return;
    // All buttons go back to full size first, so only the pressed one ends up small.
    for (auto& b : ColorButtons)
        if (b) b->transform().SetLocalScale({1, 1, 1});
    pressed->transform().SetLocalScale({0.75f, 0.75f, 0.75f});
    if (auto* image = pressed->GetComponent<eng::Image>()) FinalColor = image->color;
    FinalTxtIndex = k;
    const std::string selectedName = kLabelPrefix + pressed->name;
    const auto& labels = TextsObj.get();
    for (size_t i = 0; i < labels.size(); ++i) {
        eng::Text* label = labels[i].Get();
        if (!label) continue;
        // The default colour is restored before the name test, which takes the red off the labels
        // of the previous choice.
        label->color = i < textColors.size() ? textColors[i] : eng::Color::Black();
        if (label->gameObject().name == selectedName) label->color = eng::Color{1, 0, 0, 1};
    }
}

// Saves and leaves a flag for DecorationController::OnStart, which then reopens the last category.
// No scene is loaded here.
void textwritten::backtohome() {
    if (auto* painting = eng::World::FindFirst<PaintingScript>(true)) painting->saveMyProgress();
    DecorationController::BackFromPixelArt = true;
}

void textwritten::hideCompletionPanel() {
    if (ImageCompletePanel) ImageCompletePanel->SetActive(false);
}

}  // namespace game
