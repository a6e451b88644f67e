#pragma once
// The colour-by-number puzzle: one numbered label per pixel of the colour picture, the palette
// (the picture's colours rounded to tenths, in order of first appearance), a palette button per
// number, and the counts that tell which numbers and when the whole picture are painted.
//
// Layout the code relies on:
//   ImageBoard / 0, / 1    sprite renderers of the colour picture and of the fill picture
//   textObj                a label template (a Text on the label canvas), cloned under its parent
//                          once per pixel at local (c - W div 2, r - H div 2)
//   ColorButton            a palette button template: an Image, child 0 a Text with its number,
//                          child 1 the done mark (inactive); cloned under its parent
//   ImageCompletePanel     inactive at rest; its particle systems burst when it opens
//   LoadingPanel           covers the puzzle while it is built; scaled away afterwards
//   Camera                 the colouring camera with its TestPan
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/run_reset.h"
#include "engine/render/picture.h"
#include "engine/time/routine.h"

namespace eng {
class Text;
}

namespace game {

class textwritten : public eng::Component {
public:
    static constexpr float kPaletteButtonWidth = 90;
    static constexpr float kLoadingPanelSeconds = 1.5f;
    static constexpr float kCompleteCameraSize = 60;
    static constexpr const char* kColorButtonTag = "ColorButton";
    static constexpr const char* kLabelPrefix = "Text";

    eng::Handle<eng::GameObject> textObj;
    eng::Handle<eng::GameObject> ColorButton;
    eng::Handle<eng::GameObject> ImageBoard;
    eng::Handle<eng::GameObject> ImageCompletePanel;
    eng::Handle<eng::GameObject> LoadingPanel;
    eng::Handle<eng::GameObject> Camera;

    // The palette: distinct colours with each channel rounded to tenths; the position is the number.
    std::vector<eng::Vec3> rgb;
    // One default label colour per pixel (black for all).
    std::vector<eng::Color> textColors;
    std::vector<eng::Handle<eng::GameObject>> ColorButtons;

    // One label per pixel, index c + r * W; the text is the pixel's number, or empty.
    static inline eng::RunLong<std::vector<eng::Handle<eng::Text>>> TextsObj{};
    // For each number, how many of its cells are still unpainted.
    static inline eng::RunLong<std::map<std::string, int32_t>> textTable{};
    static inline eng::RunLong<int32_t> correctColors{0};
    static inline eng::RunLong<int32_t> TotalColorsPixels{0};
    static inline eng::RunLong<eng::Color> FinalColor{eng::Color::White()};
    static inline eng::RunLong<int32_t> FinalTxtIndex{0};
    static inline eng::RunLong<float> tempwidth{0};
    static inline eng::RunLong<float> tempheight{0};
    static inline eng::RunLong<int32_t> pixelPerUnit{1};
    static inline eng::RunLong<float> opacity{1};

    void OnEnable() override;
    void OnDisable() override;
    // The digits of the labels and the palette buttons' numbers, which start makes from templates.
    void TextsShownAtStart(std::vector<TextShownAtStart>& texts) const override;

    void startAlgorithm();
    eng::Routine textAlgorithm();
    // Counts what the fill picture already holds: painted cells hide their labels.
    void GreyCheckFun();
    void OnPaletClick();
    void OnImageComplete();
    void DisbaleButton(std::string key);
    void backtohome();
    void hideCompletionPanel();
    static void ManageTextCounts(const std::string& text_number);
    void printTextTable();

    // A channel rounded to the nearest tenth, halves to the even tenth.
    static float RoundToTenth(float v);
    static eng::Vec3 RoundedColour(eng::Color c);
    // Opaque means an alpha of at least 0.5.
    static bool IsOpaque(eng::Color c) { return c.a >= 0.5f; }
    // The palette position of a rounded colour, or -1.
    int PaletteIndex(eng::Vec3 rounded) const;
    // The label of pixel index i, or nullptr when i is outside the labels or the label is gone.
    static eng::Text* Label(int64_t i);

private:
    std::shared_ptr<eng::Picture> tex;
    std::shared_ptr<eng::Picture> grey;
};

}  // namespace game
