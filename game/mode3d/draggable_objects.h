#pragma once
// The objects the player drags in a 3D washroom. The floating objects, clothes and trash share one
// pick-drag-drop scheme (PlaceableObject) with a row of differences each; the cleaning tools work
// on their own. All get the platform's pointer events on their collider ("OnMouseDown",
// "OnMouseDrag", "OnMouseUp") and report to the stage controller on the main camera.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/camera.h"

namespace game {

class GamePlay3D;

namespace mode3d {
// What a kind of placeable object does differently.
struct PlaceableProfile {
    float pulseScale;        // pulse while draggable, times unit scale
    float pulseMin, pulseMax;  // duration of one way of the pulse, drawn from this range
    float downScale;         // local scale (times unit) while held
    bool oneTouch;           // drags only while exactly one touch is on the screen
    const char* placedTag;   // the tag of a placed object of this kind
};
// Objects are held 10 pixels above the finger, so the finger does not hide them.
constexpr float kFingerOffset = 10;
constexpr float kReturnTime = 0.3f;
constexpr float kPlacingSpeed = 60;
constexpr float kToolDepth = 14;
constexpr float kClothAndTrashDepth = 16;
}  // namespace mode3d

class PlaceableObject : public eng::Component {
public:
    eng::Vec3 initialPos{};
    bool canObjectPlace = false;

    void OnMouseDown();
    void OnMouseDrag();
    void OnMouseUp();
    // The return is over: the unplaced siblings can be picked again and the pulse resumes.
    virtual void PlacingObject();

    virtual const mode3d::PlaceableProfile& Profile() const = 0;
    virtual float DragDepth() const { return mode3d::kClothAndTrashDepth; }

protected:
    // Made draggable: remembers the position, switches its collider on and pulses.
    void MakeDraggable();
    void SetSiblingColliders(bool on, bool skipPlaced);
    bool Placed() const;
    virtual void Down() {}
    // Before the placement test.
    virtual void Up() {}
    virtual void Place() = 0;
    GamePlay3D* Controller() const;
};

class ObjectsMovement : public PlaceableObject {
public:
    eng::Handle<GamePlay3D> gamePlayScript;
    float floatingTime = 1;
    float zForLevels = 16;
    eng::Vec3 initialRotation{};
    eng::Handle<eng::Transform> refrenceObj;
    bool canFade = false;
    bool ObjPlaced = false;

    void OnStart() override;
    void ObjectScaling();
    void MoveForward();
    void MoveBackward();
    void PlacingObject() override;
    void PlacingEffect();
    eng::Routine FadingPlaceableObjects(eng::GameObject* refObj);

    const mode3d::PlaceableProfile& Profile() const override;
    float DragDepth() const override { return zForLevels; }
    // The drag depth of a washroom: 16, 12, 12.5.
    static float DepthFor(int washroom);

protected:
    void Down() override;
    void Up() override;
    void Place() override;

private:
    void ShowMarker(bool on);
};

class ClothesMovement : public PlaceableObject {
public:
    void ActiveMovement();
    const mode3d::PlaceableProfile& Profile() const override;

protected:
    void Down() override;
    void Up() override;
    void Place() override;
};

class TrashObjects : public PlaceableObject {
public:
    void ObjectsPopUp();
    const mode3d::PlaceableProfile& Profile() const override;

protected:
    void Down() override;
    void Up() override;
    void Place() override;
};

class CleaningObjects : public eng::Component {
public:
    eng::Vec3 initialPos{};
    eng::Handle<eng::Camera> renderingCam;
    eng::Handle<GamePlay3D> gameManager;
    bool canClean = true;
    eng::Vec3 obj_Scale{1, 1, 1};

    void UseableObject();
    void OnMouseDown();
    void OnMouseDrag();
    void OnMouseUp();
    void MouseUp();
    void CloseHand();
    void CompleteCleaning();

private:
    // Usable: UseableObject ran and the work is not done.
    bool m_usable = false;
};

}  // namespace game
