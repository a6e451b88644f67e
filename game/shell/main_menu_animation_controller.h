#pragma once
// The main menu's idle animations: the buttons pop in and pulse, and the character model blinks and
// smiles at intervals drawn each time the menu loads.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace eng {
class SkinnedMeshRenderer;
}

namespace game {

class MainMenuAnimationController : public eng::Component {
public:
    // Blend shapes of the model's face: 0 closes the eyes, 1 makes the smile (weights 0 to 100).
    static constexpr int kEyesShape = 0;
    static constexpr int kSmileShape = 1;
    static constexpr float kSmileSpeed = 60;  // weight per second
    static constexpr float kSmileHold = 3;
    static constexpr float kBlinkLength = 0.3f;

    // Menu buttons that pop in at start; the scene gives them scale 0.
    std::vector<eng::Handle<eng::GameObject>> Buttons;
    // Objects that pulse for as long as the menu shows.
    std::vector<eng::Handle<eng::GameObject>> ScaleAnimateAbleObjects;
    // The character model; its child 1 carries the skinned mesh of the face.
    eng::Handle<eng::Transform> model;

    void OnStart() override;

    // Closes the eyes, and opens them kBlinkLength seconds later.
    void ModelEyes();
    void OpenEyes();
    // Starts one smile (Smileface).
    void ModelSmile();
    // The smile rises to full weight, holds kSmileHold seconds and falls back to nothing.
    eng::Routine Smileface();

    // The intervals between blinks and between smiles, drawn at start.
    float blinkInterval() const { return m_blinkInterval; }
    float smileInterval() const { return m_smileInterval; }

private:
    eng::SkinnedMeshRenderer* Face() const;
    void SetFace(int shape, float weight) const;

    float m_blinkInterval = 0;
    float m_smileInterval = 0;
};

}  // namespace game
