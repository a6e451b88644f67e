#pragma once
// The 3D washroom's stage controller, on the main camera of "3D Scene". It loads the chosen
// washroom's stage ("3D_Levels/Stages/<index>") and drives its chain of phases: the drain pipe,
// the floating objects, the clothes into the bucket, the trash into the bin, six tools over their
// dirt spots, then the furniture swap of the lower bar and the tick panel. Each phase starts from
// the completion of a tween (called by name on this object) or from a report of a draggable object.
//
// Stage layout (the room is child 0 of the stage root):
//   room/0 usable objects: 0 drain pipe, 1 bin (0 lid, 1.. slots, last indicator), 2 bin's place,
//          3 hand (0 grip, 1 mesh with the grip blend shape), 4 hand's working place, 5 hand's
//          place when a tool is done, 6.. the six tools in their order of use
//   room/1 places: 0 the pipe's place in view, its child 0 the drain point
//   room/2 floating objects, room/3 their reference places, room/4 clothes, room/5 the bucket
//          (0.. slots, last indicator), room/6 the full bucket's place, room/7 trash,
//   room/8+k dirt spots of tool k (7+k for a tool tagged "Paint Splash"), each with its foam as child 0
//   root/1 flood water, root/2 camera points (child k: one per spot of tool k), root/3 the tool
//   camera, root/4 the replaceable furniture (child j: collection j)
// UI_Canvas children: 2 side bar, 3 hints, 4 lower bar, 5 selection panel, 6 tick, 7 tick panel,
// 9 the full-screen flash image.
//
// Each phase logs one line ("GamePlay3D: clothes"), so scripted runs can wait for it.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite.h"

namespace game {

class GamePlay3D : public eng::Component {
public:
    eng::Handle<eng::Transform> selectedWashroom;
    eng::Handle<eng::Transform> UI_Canvas;
    eng::Handle<eng::Transform> sideBarParent;
    eng::Handle<eng::Transform> hints_Parent;
    eng::Handle<eng::Transform> lowerBar;
    eng::Handle<eng::Transform> selectionPanel;
    eng::Handle<eng::Transform> tick;
    eng::Handle<eng::Transform> TickPanel;
    eng::Handle<eng::Transform> useableObjects;
    eng::Handle<eng::Transform> useableObjectsPos;
    int placeableItemsCount = 0;
    eng::Handle<eng::Transform> clothesParent;
    eng::Handle<eng::Transform> indicator;
    eng::Handle<eng::Transform> cloth_Bucket;
    int clothsCounter = 0;
    eng::Handle<eng::Transform> trash;
    int trashCounter = 1;
    eng::Vec3 trash_Inital_Pos{};
    eng::Handle<eng::Transform> trash_Objects_Parent;
    eng::Handle<eng::Transform> model;
    int panel_Num = 0;
    int selectedItemToUse = 0;
    eng::Handle<eng::Transform> camPosParent;
    eng::Handle<eng::Transform> hand;
    bool isComingFirstTime = true;
    eng::Handle<eng::Transform> object_To_Use;
    int dirt_Counter = 0;
    eng::Handle<eng::MeshRenderer> DirtFadingMaterial;
    eng::Handle<eng::Transform> Object_To_Fade;
    float dirtFadingAlpha = 1;
    std::vector<std::shared_ptr<eng::Sprite>> assetsSprite;
    std::vector<int> assetSpritesStartIndex;
    std::vector<int> totalSelecetableItems;
    eng::Handle<eng::Transform> ObjectToReplace;
    int CollectionIndex = 0;
    eng::Handle<eng::GameObject> item_To_Use;

    void OnCreate() override;
    void OnStart() override;
    // The preview sprites of the washroom's furniture swap, shown when the cleaning is done.
    void PicturesLoadedAtStart(std::vector<std::string>& paths) const override;
    void SoundsPlayedAtStart(std::vector<std::shared_ptr<eng::AudioClip>>& clips) const override;
    void OnUpdate() override;

    // The stage's room (child 0 of the stage root), or nullptr.
    eng::GameObject* Room() const;
    // The washroom being played, from GlobalValues.
    static int Washroom();

    // Calls of the draggable objects.
    eng::Transform* ReferenceObject(int siblingIndex);
    void PlaceableItemsCounting();
    void PlaceCLothInBucket(eng::GameObject* cloth);
    void TrashMode(bool canOpan);
    void TrashMovedToBin(eng::GameObject* trashObj);
    void Cleaning(eng::GameObject* using_Obj);
    void OpanHand();
    void ClosedHand();
    void NextToolToUse();

    // Buttons.
    void SelectedObjectToUse();
    void SelectedItem();
    void SelectedItemfromSelection();
    void BackFromSelectionPanel();
    void Tick();
    void BackFromTickPanel();
    void Home();
    void Back();

    // Phases and tween completions.
    void PipeScaling();
    void ActivateClothes();
    void ClothBucketIndicator();
    void Bucket_Movement(eng::GameObject* cloth);
    void TrashUse();
    void ActiveTrashObjects();
    void Indicator();
    void Bin(eng::GameObject* trashObj);
    void SidePanelAnimation();
    void Panel_Object_Animation();
    void CameraMovement();
    void HintAnimations();
    void HandAnimation();
    void ObjectAnimation(eng::GameObject* tool);
    void ActiveDirtyWaterCollider();
    void SelectionPanelToShow();
    void AfterCleaningCompletion(float delay);
    void MainPanel(float delay);
    void ModelWalkAnimation();
    void ModelAnimations();
    void EndAnimations();
    // Starts the flash (the routine LoadingEfect).
    void StartFlash();
    eng::Routine LoadingEfect();
    eng::Routine ShowerOnPaintSplash(eng::GameObject* shower);

    // The progress rule at completion, on its own so it can be checked without a stage.
    static void AdvanceProgress(int washroom);

private:
    eng::GameObject* UiChild(int index, const char* what) const;
    // The spot group of the current tool (room child 8 + k, or 7 + k for a "Paint Splash" tool).
    eng::GameObject* SpotGroup() const;
    // The camera points of the current tool.
    int CameraPointCount() const;
    // After a spot is done: the next spot's camera move, or the tool's end.
    void SpotDone();
};

}  // namespace game
