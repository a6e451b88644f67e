/*
 * Plays one 3D washroom from start to finish: the stage prefab is instantiated, then come the
 * drain pipe, clothes into a bucket, trash into a bin, a loop over the cleaning tools and finally
 * a furniture swap. There is no central state machine; a step ends by starting a tween whose
 * completion names the next handler, or by a scene object calling in, so a missing child usually
 * stops the chain there. Progress lives in shared counters: selectedItemToUse picks the tool and
 * dirt_Counter its spot, and both index the stage's children. The child order of the prefab and
 * canvas is therefore part of the contract.
 */
#include "game/mode3d/game_play_3d.h"

#include <algorithm>

#include "engine/assets/prefab.h"
#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/time/clock.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "game/mode3d/draggable_objects.h"
#include "game/mode3d/stage_lookup.h"
#include "game/shell/global_values.h"
#include "game/shell/scene_change_controller.h"
#include "game/shell/sound_controller.h"

namespace game {

namespace {

using eng::Ease;
using eng::GameObject;
using eng::LoopType;
using eng::Tweens;
using eng::Vec3;
using mode3d::Child;

// The lambda runs during static initialization, and the bool exists to give it a place to run. The
// handlers that SetOnComplete and CallLater name as strings below are all listed here, so renaming
// one means changing its entry and those strings together.
const bool registered = [] {
    using C = GamePlay3D;
    eng::Registry::Declare<C>("GamePlay3D")
        .Field("UI_Canvas", &C::UI_Canvas)
        .Field("hints_Parent", &C::hints_Parent)
        .Field("model", &C::model)
        // Computed while the flow runs; declared so scripted runs can name them (.hand, .trash ...).
        .Field("selectedWashroom", &C::selectedWashroom)
        .Field("useableObjects", &C::useableObjects)
        .Field("cloth_Bucket", &C::cloth_Bucket)
        .Field("indicator", &C::indicator)
        .Field("trash", &C::trash)
        .Field("hand", &C::hand)
        .Field("object_To_Use", &C::object_To_Use)
        .Field("Object_To_Fade", &C::Object_To_Fade)
        .Field("lowerBar", &C::lowerBar)
        .Field("selectionPanel", &C::selectionPanel)
        .Field("ObjectToReplace", &C::ObjectToReplace)
        .Method("PlaceableItemsCounting", &C::PlaceableItemsCounting)
        .Method("PlaceCLothInBucket", &C::PlaceCLothInBucket)
        .Method("TrashMode", &C::TrashMode)
        .Method("TrashMovedToBin", &C::TrashMovedToBin)
        .Method("Cleaning", &C::Cleaning)
        .Method("OpanHand", &C::OpanHand)
        .Method("ClosedHand", &C::ClosedHand)
        .Method("NextToolToUse", &C::NextToolToUse)
        .Method("SelectedObjectToUse", &C::SelectedObjectToUse)
        .Method("SelectedItem", &C::SelectedItem)
        .Method("SelectedItemfromSelection", &C::SelectedItemfromSelection)
        .Method("BackFromSelectionPanel", &C::BackFromSelectionPanel)
        .Method("Tick", &C::Tick)
        .Method("BackFromTickPanel", &C::BackFromTickPanel)
        .Method("Home", &C::Home)
        .Method("Back", &C::Back)
        .Method("PipeScaling", &C::PipeScaling)
        .Method("ActivateClothes", &C::ActivateClothes)
        .Method("Bucket_Movement", &C::Bucket_Movement)
        .Method("TrashUse", &C::TrashUse)
        .Method("ActiveTrashObjects", &C::ActiveTrashObjects)
        .Method("Indicator", &C::Indicator)
        .Method("Bin", &C::Bin)
        .Method("SidePanelAnimation", &C::SidePanelAnimation)
        .Method("Panel_Object_Animation", &C::Panel_Object_Animation)
        .Method("CameraMovement", &C::CameraMovement)
        .Method("HintAnimations", &C::HintAnimations)
        .Method("ObjectAnimation", &C::ObjectAnimation)
        .Method("SelectionPanelToShow", &C::SelectionPanelToShow)
        .Method("ModelWalkAnimation", &C::ModelWalkAnimation)
        .Method("ModelAnimations", &C::ModelAnimations)
        .Method("EndAnimations", &C::EndAnimations)
        .Method("LoadingEfect", &C::LoadingEfect)
        .Requires([](eng::Component& c, std::vector<std::string>& problems) {
            // The cast relies on this check being attached to the declaration of the same
            // component type.
            auto& g = static_cast<C&>(c);
            if (!g.UI_Canvas) {
                problems.push_back("UI_Canvas is missing");
                // Stops early because the checks after this point go through UI_Canvas.
                return;
            }
            // The position in the array is the child index on the canvas, and a null entry means
            // that child is not checked. For example, entry 6 is "tick", the child MainPanel
            // fetches with UiChild(6).
            const char* roles[] = {nullptr, nullptr, "side bar", "hints", "lower bar", "selection panel",
                                   "tick", "tick panel", nullptr, "flash image"};
            for (int i = 0; i < 10; ++i)
                if (roles[i] && !g.UI_Canvas->gameObject().child(i))
                    problems.push_back(std::string("UI_Canvas has no child ") + std::to_string(i) + " (the " +
                                       roles[i] + ")");
            // LoadingEfect fades the flash by its alpha and leaves the object active, so a
            // transparent image that still took raycasts would go on blocking the buttons.
            if (GameObject* flash = g.UI_Canvas->gameObject().child(9)) {
                auto* image = flash->GetComponent<eng::Image>();
                if (!image) problems.push_back("the flash (UI_Canvas child 9) has no image");
                else if (image->raycastTarget)
                    problems.push_back("the flash image catches presses, so every button under it stops working");
            }
        });
    return true;
}();

// The washroom number is appended to this folder: washroom 1 loads "3D_Levels/Stages/1".
constexpr const char* kStagesFolder = "3D_Levels/Stages/";
using mode3d::kCollections;
using mode3d::kSpriteStart;
using mode3d::kTools;

// Silent when no sound controller is alive, so the button handlers work without one.
void PlayClick() {
    if (SoundController* sound = SoundController::Live()) sound->PlayClickSound();
}

// Turns an empty handle into null, which lets a lookup result go straight into Child without a
// check at every step.
GameObject* Go(const eng::Handle<eng::Transform>& t) { return t ? &t->gameObject() : nullptr; }

// The way back from Go: a null object becomes an empty handle, so a failed lookup can be stored in
// a field and tested later.
eng::Handle<eng::Transform> T(GameObject* go) { return go ? eng::Handle<eng::Transform>(&go->transform()) : nullptr; }

void Phase(const std::string& name) { eng::LogInfo("GamePlay3D: " + name); }

// The pressed button of a handler without arguments.
GameObject* Pressed(const char* handler) {
    GameObject* go = eng::EventSystem::currentSelectedGameObject();
    if (!go) eng::LogWarning(std::string("GamePlay3D: ") + handler + " without a pressed button; nothing happens");
    return go;
}

// Loops back and forth with no end of its own. Whoever stops it also has to restore the scale, as
// SelectedObjectToUse does.
void Pulse(GameObject* go, float scale, float seconds) {
    Tweens::Scale(go, Vec3::One() * scale, seconds).SetEase(Ease::Linear).SetLoop(LoopType::PingPong);
}

// Preview sprite i of the lower bar and the selection panel ("Renders Sprite/<i>").
std::string PreviewSpritePath(int index) { return "Renders Sprite/" + std::to_string(index); }

// The preview sprites a washroom's swap shows: three variants of each of its collections, from
// its first sprite on; empty for a washroom that has no collections.
struct PreviewRange {
    int first = 0, count = 0;
};
// The range check guards the two table lookups. As an example, a first sprite of 21 and 8
// collections give a count of 24, that is previews 21 to 44.
PreviewRange PreviewsOf(int washroom) {
    if (washroom < 0 || washroom >= mode3d::kWashrooms) return {};
    return {kSpriteStart[washroom], 3 * kCollections[washroom]};
}

// The picture belongs to the button's child 0, not to the button itself.
void SetImageSprite(GameObject* button, const std::vector<std::shared_ptr<eng::Sprite>>& sprites, int index) {
    GameObject* holder = Child(button, 0, "the image of a button");
    auto* image = holder ? holder->GetComponent<eng::Image>() : nullptr;
    if (!image) return;
    // A bounds check alone is not enough: AfterCleaningCompletion leaves null entries below the
    // washroom's first preview, and a failed load leaves one too.
    if (index < 0 || index >= static_cast<int>(sprites.size()) || !sprites[static_cast<size_t>(index)]) {
        eng::LogWarning("GamePlay3D: there is no preview sprite \"" + PreviewSpritePath(index) +
                        "\"; the button keeps its picture");
        return;
    }
    image->sprite = sprites[static_cast<size_t>(index)];
}

}  // namespace

// Read from the shared global on each call, so the stage path, the previews, the model paths and
// the progress all depend on the same number.
int GamePlay3D::Washroom() { return GlobalValues::selected3D_Catagory; }

// The room is child 0 of the stage. Some things hang on the stage itself instead, such as the
// camera points (child 2) and the replaceable furniture (child 4), so check which parent an index
// belongs to.
GameObject* GamePlay3D::Room() const { return Child(Go(selectedWashroom), 0, "the room"); }

GameObject* GamePlay3D::UiChild(int index, const char* what) const { return Child(Go(UI_Canvas), index, what); }

// Has to run before OnStart, which searches the instantiated stage. If the prefab is missing,
// selectedWashroom stays empty, OnStart finds no pipe and the chain does not begin.
void GamePlay3D::OnCreate() {
    const std::string path = kStagesFolder + std::to_string(Washroom());
    auto prefab = eng::Assets::Load<eng::Prefab>(path);
    if (!prefab) {
        eng::LogError("GamePlay3D: there is no stage \"" + path + "\"; the washroom stays empty");
        return;
    }
    selectedWashroom = T(prefab->Instantiate(nullptr));
}

void GamePlay3D::SoundsPlayedAtStart(std::vector<std::shared_ptr<eng::AudioClip>>& clips) const {
    if (SoundController* sound = SoundController::Live()) SoundController::NameClip(sound->StageSound(8), clips);
}

void GamePlay3D::PicturesLoadedAtStart(std::vector<std::string>& paths) const {
    // The previews the swap shows at the end of the play: 72 pictures in all, of which one
    // washroom shows 21 to 27, so only those are made ready.
    const PreviewRange previews = PreviewsOf(Washroom());
    // These paths have to match the ones AfterCleaningCompletion loads; both sides build them from
    // PreviewsOf and PreviewSpritePath.
    for (int i = previews.first; i < previews.first + previews.count; ++i) paths.push_back(PreviewSpritePath(i));
}

// Sets the chain going: the pipe slides to its place in half a second and PipeScaling takes over
// on arrival. useableObjects is kept because the bin, the hand and the tools are fetched from it
// later.
void GamePlay3D::OnStart() {
    if (SoundController* sound = SoundController::Live()) sound->OnStage8Sound();
    GameObject* room = Room();
    useableObjects = T(Child(room, 0, "the usable objects"));
    useableObjectsPos = T(Child(room, 1, "the places of the usable objects"));
    GameObject* pipe = Child(Go(useableObjects), 0, "the drain pipe");
    GameObject* place = Child(Go(useableObjectsPos), 0, "the drain pipe's place");
    if (!pipe || !place) return;
    Phase("drain");
    Tweens::Move(pipe, place->transform().position(), 0.5f).SetEase(Ease::Linear).SetOnComplete(&gameObject(), "PipeScaling");
}

void GamePlay3D::OnUpdate() {
    if (eng::Input::backKeyDown()) Back();
}

// Invites the player to drag the pipe once it has arrived: it pulses, its collider is switched on
// and the hint starts to move.
void GamePlay3D::PipeScaling() {
    GameObject* pipe = Child(Go(useableObjects), 0, "the drain pipe");
    if (!pipe) return;
    Tweens::Scale(pipe, Vec3::One() * 1.1f, 1).SetEase(Ease::Linear).SetLoop(LoopType::PingPong);
    mode3d::SetBoxCollider(pipe, true);
    GameObject* hint = Child(pipe, 1, "the drain pipe's hint");
    GameObject* target = Child(pipe, 2, "the target of the drain pipe's hint");
    if (!hint || !target) return;
    hint->SetActive(true);
    // Loop, unlike the PingPong used elsewhere, is meant to show one direction of dragging.
    // Position and rotation share the same 1.5 s so that they stay in step.
    Tweens::Move(hint, target->transform().position(), 1.5f).SetEase(Ease::Linear).SetLoop(LoopType::Loop);
    Tweens::RotateEuler(hint, target->transform().localEulerAngles(), 1.5f).SetEase(Ease::Linear).SetLoop(LoopType::Loop);
}

// ---------------------------------------------------------------------------------------------
// Floating objects and clothes

eng::Transform* GamePlay3D::ReferenceObject(int siblingIndex) {
    // The caller's sibling index selects the place, so the reference places must be in the same
    // order as the objects that ask for them. The result is null when there is no such place.
    GameObject* ref = Child(Child(Room(), 3, "the reference places"), siblingIndex, "a floating object's reference place");
    return ref ? &ref->transform() : nullptr;
}

// Only the call that brings the count to exactly 3 goes on. Earlier calls return, and so do later
// ones, which keeps the clothes phase from starting twice.
void GamePlay3D::PlaceableItemsCounting() {
    if (++placeableItemsCount != 3) return;
    mode3d::SetBoxCollider(Child(Room(), 5, "the bucket"), true);
    Tweens::Move(&gameObject(), Vec3::Zero(), 1).SetEase(Ease::Linear);
    ActivateClothes();
}

void GamePlay3D::ActivateClothes() {
    Phase("clothes");
    // Kept in a field because Bucket_Movement tells from this parent's remaining children whether
    // any clothes are left.
    clothesParent = T(Child(Room(), 4, "the clothes"));
    if (GameObject* clothes = Go(clothesParent))
        for (int i = 0; i < clothes->childCount(); ++i)
            if (auto* c = clothes->child(i)->GetComponent<ClothesMovement>()) c->ActiveMovement();
    ClothBucketIndicator();
}

void GamePlay3D::ClothBucketIndicator() {
    cloth_Bucket = T(Child(Room(), 5, "the bucket"));
    GameObject* ind = mode3d::LastChild(Go(cloth_Bucket), "the bucket's indicator");
    // The indicator field is shared: it holds the bucket's indicator now and the bin's once
    // ActiveTrashObjects has run. Indicator and TrashMode act on whichever is stored.
    indicator = T(ind);
    if (ind)
        Tweens::MoveY(ind, ind->transform().position().y + 1, 1).SetEase(Ease::Linear).SetLoop(LoopType::PingPong);
}

// The move and the shrink run side by side for 0.3 s, but just the scale tween carries the
// completion handler, so Bucket_Movement runs once per cloth. Without a slot it is called
// directly, so that the cloth still leaves its old parent and the phase can end.
void GamePlay3D::PlaceCLothInBucket(GameObject* cloth) {
    if (!cloth) return;
    GameObject* bucket = Go(cloth_Bucket);
    // The slots come before the indicator, the bucket's last child.
    const int slot = clothsCounter++;
    GameObject* slotObj = bucket && slot < bucket->childCount() - 1 ? bucket->child(slot) : nullptr;
    if (!slotObj) {
        eng::LogWarning("GamePlay3D: the bucket has no slot " + std::to_string(slot) +
                        "; the cloth goes into the bucket where it is");
        Bucket_Movement(cloth);
        return;
    }
    Tweens::Move(cloth, slotObj->transform().position(), 0.3f).SetEase(Ease::Linear);
    Tweens::Scale(cloth, Vec3::One() * 0.6f, 0.3f)
        .SetEase(Ease::Linear)
        .SetOnComplete(&gameObject(), "Bucket_Movement", eng::Handle<GameObject>(cloth));
}

// Reparenting comes before the count because it is what empties the clothes parent. With three
// clothes the count reads 2, then 1, and both calls return; the third reads 0 and sends the bucket
// away, with TrashUse to follow.
void GamePlay3D::Bucket_Movement(GameObject* cloth) {
    GameObject* bucket = Go(cloth_Bucket);
    if (cloth && bucket) cloth->SetParent(bucket);
    GameObject* clothes = Go(clothesParent);
    if (!clothes || clothes->childCount() > 0 || !bucket) return;
    GameObject* away = Child(Room(), 6, "the full bucket's place");
    if (!away) return;
    Tweens::Move(bucket, away->transform().position(), 1).SetEase(Ease::Linear).SetOnComplete(&gameObject(), "TrashUse");
}

// ---------------------------------------------------------------------------------------------
// Trash

void GamePlay3D::TrashUse() {
    Phase("trash");
    StartFlash();
    GameObject* bin = Child(Go(useableObjects), 1, "the bin");
    GameObject* place = Child(Go(useableObjects), 2, "the bin's place");
    trash = T(bin);
    if (!bin || !place) return;
    // Saved before the tween starts, because Bin later sends the emptied phase's bin back to
    // exactly this position.
    trash_Inital_Pos = bin->transform().position();
    mode3d::SetBoxCollider(bin, true);
    Tweens::Move(bin, place->transform().position(), 1).SetEase(Ease::Linear).SetOnComplete(&gameObject(), "ActiveTrashObjects");
}

// Runs when the bin has reached its place. The indicator's bobbing is computed from its current
// height plus 1, so starting it while the bin was still moving would aim at a height that no
// longer fits.
void GamePlay3D::ActiveTrashObjects() {
    trash_Objects_Parent = T(Child(Room(), 7, "the trash objects"));
    if (GameObject* all = Go(trash_Objects_Parent))
        for (int i = 0; i < all->childCount(); ++i)
            if (auto* t = all->child(i)->GetComponent<TrashObjects>()) t->ObjectsPopUp();
    GameObject* ind = mode3d::LastChild(Go(trash), "the bin's indicator");
    indicator = T(ind);
    if (ind)
        Tweens::MoveY(ind, ind->transform().position().y + 1, 1).SetEase(Ease::Linear).SetLoop(LoopType::PingPong);
}

// Opening turns the lid to 90 degrees about z and shows the indicator when the turn is done;
// closing hides the indicator at once, even if there is no lid, and then turns the lid back to 0.
// The x and y angles are read first and kept.
void GamePlay3D::TrashMode(bool canOpan) {
    GameObject* lid = Child(Go(trash), 0, "the bin's lid");
    if (canOpan) {
        if (!lid) return;
        const Vec3 e = lid->transform().localEulerAngles();
        Tweens::RotateEuler(lid, {e.x, e.y, 90}, 0.2f).SetEase(Ease::Linear).SetOnComplete(&gameObject(), "Indicator");
        return;
    }
    if (GameObject* ind = Go(indicator)) ind->SetActive(false);
    if (!lid) return;
    const Vec3 e = lid->transform().localEulerAngles();
    Tweens::RotateEuler(lid, {e.x, e.y, 0}, 0.3f).SetEase(Ease::Linear);
}

// A method of its own so that the lid's tween can call it by name when the lid is open.
void GamePlay3D::Indicator() {
    if (GameObject* ind = Go(indicator)) ind->SetActive(true);
}

// Follows the pattern of PlaceCLothInBucket: the scale tween reports to Bin, and a piece without a
// slot goes to Bin directly so that it is still counted.
void GamePlay3D::TrashMovedToBin(GameObject* trashObj) {
    if (!trashObj) return;
    GameObject* bin = Go(trash);
    // Child 0 is the lid and the last child the indicator; the slots lie between.
    const int slot = trashCounter++;
    GameObject* slotObj = bin && slot < bin->childCount() - 1 ? bin->child(slot) : nullptr;
    if (!slotObj) {
        eng::LogWarning("GamePlay3D: the bin has no slot " + std::to_string(slot) +
                        "; the trash goes into the bin where it is");
        Bin(trashObj);
        return;
    }
    Tweens::Move(trashObj, slotObj->transform().position(), 0.3f).SetEase(Ease::Linear);
    Tweens::Scale(trashObj, Vec3::One() * 0.6f, 0.3f)
        .SetEase(Ease::Linear)
        .SetOnComplete(&gameObject(), "Bin", eng::Handle<GameObject>(trashObj));
}

void GamePlay3D::Bin(GameObject* trashObj) {
    GameObject* bin = Go(trash);
    if (trashObj && bin) trashObj->SetParent(bin);
    // Fetched here because the tool phase depends on it: HintAnimations shows the hints and
    // SelectionPanelToShow hides them again.
    hints_Parent = T(UiChild(3, "the hints"));
    // The same test as for the clothes: once the last piece has been reparented the trash parent
    // is empty, the bin returns to its saved start and the tools begin.
    GameObject* all = Go(trash_Objects_Parent);
    if (!all || all->childCount() > 0 || !bin) return;
    Tweens::Move(bin, trash_Inital_Pos, 1).SetEase(Ease::Linear).SetOnComplete(&gameObject(), "SidePanelAnimation");
}

// ---------------------------------------------------------------------------------------------
// Tools

void GamePlay3D::SidePanelAnimation() {
    Phase("tool " + std::to_string(selectedItemToUse));
    StartFlash();
    // The bin's part is over once the tools start. This method runs again for each further tool,
    // where the call changes nothing.
    if (GameObject* bin = Go(trash)) bin->SetActive(false);
    sideBarParent = T(UiChild(2, "the side bar"));
    GameObject* holder = Child(Go(sideBarParent), 0, "the side bar's pages");
    GameObject* open = Child(Go(sideBarParent), 1, "the side bar's open place");
    if (!holder || !open) return;
    for (int i = 0; i < holder->childCount(); ++i) holder->child(i)->SetActive(false);
    // A page holds two tools: the quotient is the page and the remainder, used in
    // Panel_Object_Animation, is the button on it. Tool 5 is on page 2 as button 1.
    panel_Num = selectedItemToUse / 2;
    GameObject* page = Child(holder, panel_Num, "a page of the side bar");
    if (!page) return;
    page->SetActive(true);
    Tweens::Move(holder, open->transform().position(), 0.5f).SetEase(Ease::Spring).SetOnComplete(&gameObject(), "Panel_Object_Animation");
}

// Waits for the page to have slid open before the button is enabled, and enables just the button
// of the tool that is due, which keeps the tools in order.
void GamePlay3D::Panel_Object_Animation() {
    GameObject* page = Child(Child(Go(sideBarParent), 0, "the side bar's pages"), panel_Num, "a page of the side bar");
    GameObject* button = Child(page, selectedItemToUse % 2, "a tool button");
    if (!button) return;
    if (auto* b = button->GetComponent<eng::Button>()) b->SetEnabled(true);
    Pulse(button, 1.1f, 1);
}

void GamePlay3D::SelectedObjectToUse() {
    GameObject* button = Pressed("SelectedObjectToUse");
    if (!button) return;
    PlayClick();
    // Pausing leaves the button at whatever size the pulse had reached, so the scale is set back
    // to one. Disabling it keeps a second press from starting the camera move again.
    Tweens::Pause(button);
    button->transform().SetLocalScale(Vec3::One());
    if (auto* b = button->GetComponent<eng::Button>()) b->SetEnabled(false);
    GameObject* holder = Child(Go(sideBarParent), 0, "the side bar's pages");
    GameObject* closed = Child(Go(sideBarParent), 2, "the side bar's closed place");
    if (!holder || !closed) return;
    Tweens::Move(holder, closed->transform().position(), 0.5f).SetEase(Ease::Linear).SetOnComplete(&gameObject(), "CameraMovement");
}

// Goes to the point for the current tool and spot. dirt_Counter still names the spot about to be
// cleaned, because ActiveDirtyWaterCollider raises it after the camera has arrived; the next call
// therefore finds the next point.
void GamePlay3D::CameraMovement() {
    camPosParent = T(Child(Go(selectedWashroom), 2, "the camera points"));
    GameObject* point = Child(Child(Go(camPosParent), selectedItemToUse, "the camera points of a tool"), dirt_Counter,
                              "a camera point");
    if (!point) {
        // Without its point the camera stays where it is; the spot still comes.
        HintAnimations();
        return;
    }
    Tweens::Move(&gameObject(), point->transform().position(), 0.8f).SetEase(Ease::Linear);
    // The rotation takes 1.3 s against 0.8 s for the move, so the completion handler hangs on the
    // rotation, the later of the two to finish.
    Tweens::RotateEuler(&gameObject(), point->transform().eulerAngles(), 1.3f)
        .SetEase(Ease::Linear)
        .SetOnComplete(&gameObject(), "HintAnimations");
}

// Runs on arrival at each spot. The hint and the hand belong to a tool's first spot; for further
// spots isComingFirstTime is false and just the next spot is made ready. SelectionPanelToShow sets
// the flag again for the next tool.
void GamePlay3D::HintAnimations() {
    if (isComingFirstTime) {
        isComingFirstTime = false;
        if (GameObject* hints = Go(hints_Parent)) {
            hints->SetActive(true);
            if (GameObject* hint = Child(hints, selectedItemToUse, "a tool's hint")) {
                hint->SetActive(true);
                GameObject* from = hint->child(0);
                GameObject* to = hint->child(1);
                // A hint tagged "Shower" stays still; for others child 0 moves back and forth
                // towards child 1.
                if (hint->tag != "Shower" && from && to)
                    Tweens::Move(from, to->transform().position(), 1).SetEase(Ease::Linear).SetLoop(LoopType::PingPong);
            }
        }
        // Has to come before ActiveDirtyWaterCollider: it sets object_To_Use, whose tag decides
        // which group of spots and which collider are used.
        HandAnimation();
    }
    ActiveDirtyWaterCollider();
}

void GamePlay3D::HandAnimation() {
    hand = T(Child(Go(useableObjects), 3, "the hand"));
    // Used tools leave the usable objects, so child 6 is always the next tool.
    object_To_Use = T(Child(Go(useableObjects), 6, "the next tool"));
    GameObject* grip = Child(Go(hand), 0, "the hand's grip");
    GameObject* place = Child(Go(useableObjects), 4, "the hand's working place");
    GameObject* tool = Go(object_To_Use);
    if (!grip || !place || !tool) return;
    // Parenting to the grip makes the tool travel with the hand and also takes it out of the
    // usable objects, which moves the next tool up to child 6. The local position is zeroed
    // afterwards so that it is measured from the grip.
    tool->SetParent(grip);
    tool->transform().SetLocalPosition(Vec3::Zero());
    Tweens::Move(Go(hand), place->transform().position(), 1)
        .SetEase(Ease::Spring)
        .SetOnComplete(&gameObject(), "ObjectAnimation", eng::Handle<GameObject>(tool));
}

// Hands control to the tool itself once the hand is in place. A null tool ends up in the warning
// as well.
void GamePlay3D::ObjectAnimation(GameObject* tool) {
    if (auto* c = tool ? tool->GetComponent<CleaningObjects>() : nullptr) c->UseableObject();
    else eng::LogWarning("GamePlay3D: the tool in the hand has no CleaningObjects; it cannot be used");
}

GameObject* GamePlay3D::SpotGroup() const {
    GameObject* tool = Go(object_To_Use);
    // The spot groups follow the room's other children, the last of which is the trash at 7. Tool
    // 3 uses child 11; if it is tagged "Paint Splash" it uses child 10, the group of tool 2.
    int index = 8 + selectedItemToUse;
    if (tool && tool->tag == "Paint Splash") {
        // This tool scrubs the spots of the tool before it; the first tool has none before it.
        if (selectedItemToUse == 0)
            eng::LogWarning("GamePlay3D: the first tool is tagged \"Paint Splash\", but there is no tool before it; "
                            "it works on its own spots");
        else
            index = 7 + selectedItemToUse;
    }
    return Child(Room(), index, "the dirt spots of a tool");
}

// The number of camera points, not of dirt spots, decides how many rounds a tool makes. Without
// points the result is 0, and SpotDone then finishes the tool after its first spot.
int GamePlay3D::CameraPointCount() const {
    GameObject* points = Go(camPosParent) ? Go(camPosParent)->child(selectedItemToUse) : nullptr;
    return points ? points->childCount() : 0;
}

void GamePlay3D::ActiveDirtyWaterCollider() {
    GameObject* tool = Go(object_To_Use);
    const bool paint = tool && tool->tag == "Paint Splash";
    GameObject* spot = Child(SpotGroup(), dirt_Counter, "a dirt spot");
    Object_To_Fade = T(spot);
    // Raised before the null check on purpose: SpotDone leads back here through CameraMovement, so
    // a missing spot would otherwise be tried again without end. With 3 points and spot 1 missing,
    // the counter becomes 2 and the camera goes on to point 2.
    ++dirt_Counter;
    if (!spot) {
        // Nothing to clean here: the tool goes on to its next point, or is done.
        SpotDone();
        return;
    }
    // A "Paint Splash" tool normally revisits the spots of the tool before it, which were worked
    // through their box collider; the second pass uses a sphere collider on the same object.
    if (paint) {
        if (auto* s = spot->GetComponent<eng::SphereCollider>()) s->SetEnabled(true);
    } else {
        mode3d::SetBoxCollider(spot, true);
    }
    DirtFadingMaterial = spot->GetComponent<eng::MeshRenderer>();
    if (!DirtFadingMaterial) eng::LogWarning("GamePlay3D: the dirt spot " + spot->Path() + " has no material");
}

// Wears the current spot down a little with each call, so the speed depends on how often the tool
// calls and not on time: from an alpha of 1, steps of 0.005 take about 200 calls. A shower is
// handled by a timed routine instead.
void GamePlay3D::Cleaning(GameObject* using_Obj) {
    if (!using_Obj) return;
    if (using_Obj->tag == "Shower") {
        StartRoutine(ShowerOnPaintSplash(using_Obj));
        return;
    }
    dirtFadingAlpha -= 0.005f;
    // Without a material the alpha still counts down, so a spot that cannot fade can still be
    // finished.
    if (eng::MeshRenderer* m = DirtFadingMaterial.Get()) {
        eng::Color c = m->materialColor;
        c.a = dirtFadingAlpha;
        m->materialColor = c;
    }
    GameObject* spot = Go(Object_To_Fade);
    // The foam on the spot's child 0, made visible by ShowerOnPaintSplash, fades with the same
    // alpha as the dirt.
    if (using_Obj->tag == "Paint Splash" && spot && spot->child(0))
        if (auto* foam = spot->child(0)->GetComponent<eng::MeshRenderer>()) foam->materialColor = {1, 1, 1, dirtFadingAlpha};
    if (dirtFadingAlpha > 0) return;
    if (spot) spot->SetActive(false);
    // Reset before SpotDone so that the next spot starts opaque; the value is shared by all spots
    // and is at or below zero here.
    dirtFadingAlpha = 1;
    SpotDone();
}

// dirt_Counter already counts the spot just finished. With 3 points it is 1, 2 and then 3; the
// first two send the camera on, and 3 < 3 fails, so the tool is told that its cleaning is
// complete.
void GamePlay3D::SpotDone() {
    if (dirt_Counter < CameraPointCount()) {
        CameraMovement();
        return;
    }
    GameObject* tool = Go(object_To_Use);
    if (auto* c = tool ? tool->GetComponent<CleaningObjects>() : nullptr) c->CompleteCleaning();
}

// Lets foam appear on the spot: 0.2 s of waiting, about 1 s of fading in and 0.3 s of rest before
// SpotDone. The box collider goes off at the start, so the spot no longer reacts through it while
// the foam grows.
eng::Routine GamePlay3D::ShowerOnPaintSplash(GameObject* shower) {
    eng::Handle<GameObject> showerHandle(shower);
    if (GameObject* fx = shower ? shower->child(0) : nullptr)
        if (auto* ps = fx->GetComponent<eng::ParticleSystem>()) ps->Play();
    GameObject* spot = Go(Object_To_Fade);
    mode3d::SetBoxCollider(spot, false);
    // Held as a handle and fetched again in each frame, because the object may be gone by the time
    // the routine resumes after a wait.
    eng::Handle<eng::MeshRenderer> foam;
    if (GameObject* f = spot ? spot->child(0) : nullptr) foam = f->GetComponent<eng::MeshRenderer>();
    co_await eng::Seconds(0.2f);
    // Adding up frame times makes the fade last about one second at any frame rate.
    for (float a = 0; a < 1; a += eng::Time::deltaTime()) {
        if (eng::MeshRenderer* m = foam.Get()) m->materialColor = {1, 1, 1, a};
        co_await eng::NextFrame();
    }
    co_await eng::Seconds(0.3f);
    SpotDone();
}

// Clears the blend shape and then hides the hand's mesh as well.
void GamePlay3D::OpanHand() {
    GameObject* mesh = Child(Go(hand), 1, "the hand's mesh");
    if (!mesh) return;
    if (auto* skin = mesh->GetComponent<eng::SkinnedMeshRenderer>()) skin->SetBlendShapeWeight(0, 0);
    mesh->SetActive(false);
}

void GamePlay3D::ClosedHand() {
    GameObject* mesh = Child(Go(hand), 1, "the hand's mesh");
    if (!mesh) return;
    // Changes the blend shape alone; whether the mesh is active is left as it was.
    if (auto* skin = mesh->GetComponent<eng::SkinnedMeshRenderer>()) skin->SetBlendShapeWeight(0, 100);
}

// The hand waits 0.7 s and leaves in 0.3 s, so it is away just as the camera's 1 s return ends.
// SelectionPanelToShow, called at that moment, destroys the tool in the grip.
void GamePlay3D::NextToolToUse() {
    if (GameObject* away = Child(Go(useableObjects), 5, "the hand's place when a tool is done"))
        if (GameObject* h = Go(hand))
            Tweens::Move(h, away->transform().position(), 0.3f).SetDelay(0.7f).SetEase(Ease::Linear);
    Tweens::Move(&gameObject(), Vec3::Zero(), 1).SetEase(Ease::Linear);
    Tweens::RotateEuler(&gameObject(), Vec3::Zero(), 1).SetEase(Ease::Linear).SetOnComplete(&gameObject(), "SelectionPanelToShow");
}

// Closes one tool and chooses what follows. The old hint is hidden before selectedItemToUse is
// raised, since that number still points at it, and the used tool is destroyed so that the grip's
// child 0 is free for the next. With six tools, the step from 5 to 6 leads to completion instead
// of another side panel.
void GamePlay3D::SelectionPanelToShow() {
    if (GameObject* used = Child(Child(Go(hand), 0, "the hand's grip"), 0, "the used tool")) eng::World::Destroy(used);
    if (GameObject* hint = Go(hints_Parent) ? Go(hints_Parent)->child(selectedItemToUse) : nullptr) hint->SetActive(false);
    isComingFirstTime = true;
    dirt_Counter = 0;
    ++selectedItemToUse;
    if (selectedItemToUse > kTools - 1) AfterCleaningCompletion(0);
    else SidePanelAnimation();
}

// ---------------------------------------------------------------------------------------------
// Completion and the furniture swap

void GamePlay3D::AdvanceProgress(int washroom) {
    // Replaying a washroom below the newest unlocked one marks every washroom as cleaned, as does
    // finishing the last one.
    if (GlobalValues::cleanablewashroom > washroom || washroom > 1) GlobalValues::allWashroomCleaned = true;
    else GlobalValues::cleanablewashroom = washroom + 1;
}

// Records the progress and gathers everything the furniture swap needs. MainPanel comes last
// because it reads the sprite list and both tables filled here.
void GamePlay3D::AfterCleaningCompletion(float delay) {
    Phase("done");
    const int c = Washroom();
    AdvanceProgress(c);
    lowerBar = T(UiChild(4, "the lower bar"));
    selectionPanel = T(UiChild(5, "the selection panel"));
    ObjectToReplace = T(Child(Go(selectedWashroom), 4, "the replaceable furniture"));
    // Only this washroom's previews, by name: the scene's load named them (PicturesLoadedAtStart),
    // so they are decoded and uploaded already and this frame only makes their sprites. The list
    // is indexed by preview number, as the lower bar and the panel count them.
    const PreviewRange previews = PreviewsOf(c);
    // Sized up to the end of this washroom's range with null below it: a first preview of 21 and a
    // count of 24 give 45 entries, of which 0 to 20 stay null.
    assetsSprite.assign(static_cast<size_t>(previews.first + previews.count), nullptr);
    for (int i = previews.first; i < previews.first + previews.count; ++i)
        assetsSprite[static_cast<size_t>(i)] = eng::Assets::Load<eng::Sprite>(PreviewSpritePath(i));
    assetSpritesStartIndex.assign(std::begin(kSpriteStart), std::end(kSpriteStart));
    totalSelecetableItems.assign(std::begin(kCollections), std::end(kCollections));
    MainPanel(delay);
}

// Shows the lower bar and the tick button; it is used after cleaning and again on the way back
// from either panel. The bounds checks cover a washroom number outside the copied tables.
void GamePlay3D::MainPanel(float delay) {
    const int c = Washroom();
    if (c < 0 || c >= static_cast<int>(totalSelecetableItems.size()) ||
        c >= static_cast<int>(assetSpritesStartIndex.size())) {
        eng::LogWarning("GamePlay3D: washroom " + std::to_string(c) + " has no collections to swap");
        return;
    }
    GameObject* bar = Go(lowerBar);
    for (int j = 0; j < totalSelecetableItems[static_cast<size_t>(c)]; ++j) {
        GameObject* button = Child(bar, j, "a lower-bar button");
        if (!button) break;
        // A collection is represented by the first of its three variants: with a start of 21,
        // button 2 shows preview 21 + 6 = 27.
        SetImageSprite(button, assetsSprite, assetSpritesStartIndex[static_cast<size_t>(c)] + 3 * j);
        button->SetActive(true);
        // Staggers the buttons by 0.05 s on top of the caller's delay: with a delay of 0.2, button
        // 4 starts after 0.4 s.
        Tweens::Scale(button, Vec3::One(), 0.3f).SetEase(Ease::Spring).SetDelay(delay + 0.05f * j);
    }
    if (GameObject* t = UiChild(6, "the tick button")) {
        tick = T(t);
        Tweens::Scale(t, Vec3::One(), 0.5f).SetEase(Ease::Spring);
    }
}

void GamePlay3D::SelectedItem() {
    GameObject* button = Pressed("SelectedItem");
    if (!button) return;
    PlayClick();
    // The button's place in the bar is the collection number, and it also selects the previews,
    // the model folder and the furniture to replace, so the bar must keep its order.
    CollectionIndex = button->siblingIndex();
    if (GameObject* bar = Go(lowerBar))
        for (int i = 0; i < bar->childCount(); ++i) Tweens::Scale(bar->child(i), Vec3::Zero(), 0.2f).SetEase(Ease::Linear);
    GameObject* panel = Go(selectionPanel);
    if (!panel) return;
    const int c = Washroom();
    const int start = c >= 0 && c < static_cast<int>(assetSpritesStartIndex.size())
                          ? assetSpritesStartIndex[static_cast<size_t>(c)]
                          : 0;
    // Children 1 to 3 of the panel show the three variants; child 0 gets no preview. With a start
    // of 21 and collection 2, child 3 shows 21 + 6 + 2 = 29.
    for (int i = 1; i < panel->childCount() && i <= 3; ++i)
        SetImageSprite(panel->child(i), assetsSprite, start + 3 * CollectionIndex + (i - 1));
    // The 0.2 s head start lets the lower bar shrink away before the panel grows.
    for (int i = 0; i < panel->childCount(); ++i)
        Tweens::Scale(panel->child(i), Vec3::One(), 0.3f).SetEase(Ease::Spring).SetDelay(0.2f + 0.1f * i);
}

void GamePlay3D::SelectedItemfromSelection() {
    GameObject* button = Pressed("SelectedItemfromSelection");
    if (!button) return;
    PlayClick();
    // The variants start at panel child 1, hence the s - 1 in the path: in washroom 1, collection
    // 2, a press on child 3 loads "3D_Levels/1/2/2".
    const int s = button->siblingIndex();
    const std::string path = "3D_Levels/" + std::to_string(Washroom()) + "/" + std::to_string(CollectionIndex) + "/" +
                             std::to_string(s - 1);
    auto prefab = eng::Assets::Load<eng::Prefab>(path);
    GameObject* parent = Go(ObjectToReplace);
    // Tested before anything is removed, so a model that fails to load leaves the old furniture
    // standing.
    if (!prefab || !parent) {
        eng::LogWarning("GamePlay3D: the model \"" + path + "\" cannot be put in; the furniture stays");
        return;
    }
    // Remembered before the new model is added under the same parent. The new one then takes over
    // the old index, because the next swap finds a collection's furniture by that index.
    GameObject* old = parent->child(CollectionIndex);
    GameObject* made = prefab->Instantiate(parent);
    item_To_Use = made;
    if (old) eng::World::Destroy(old);
    made->SetSiblingIndex(CollectionIndex);
}

void GamePlay3D::BackFromSelectionPanel() {
    PlayClick();
    if (GameObject* panel = Go(selectionPanel))
        for (int i = 0; i < panel->childCount(); ++i) Tweens::Scale(panel->child(i), Vec3::Zero(), 0.2f).SetEase(Ease::Linear);
    // The delay matches the 0.2 s the panel needs to shrink, so the bar's buttons come up after
    // it.
    MainPanel(0.2f);
}

void GamePlay3D::Tick() {
    PlayClick();
    // Either the bar or the selection panel may be showing when the tick is pressed, so both are
    // shrunk.
    for (GameObject* group : {Go(lowerBar), Go(selectionPanel)})
        if (group)
            for (int i = 0; i < group->childCount(); ++i) Tweens::Scale(group->child(i), Vec3::Zero(), 0.2f).SetEase(Ease::Linear);
    if (GameObject* t = UiChild(6, "the tick button")) Tweens::Scale(t, Vec3::Zero(), 0.3f).SetEase(Ease::Linear);
    TickPanel = T(UiChild(7, "the tick panel"));
    if (GameObject* panel = Go(TickPanel))
        for (int i = 0; i < panel->childCount(); ++i)
            Tweens::Scale(panel->child(i), Vec3::One(), 0.3f).SetEase(Ease::Spring).SetDelay(0.1f * i);
}

// Undoes Tick: the panel shrinks, and MainPanel brings back the lower bar together with the tick
// button.
void GamePlay3D::BackFromTickPanel() {
    PlayClick();
    if (GameObject* panel = Go(TickPanel))
        for (int i = 0; i < panel->childCount(); ++i) Tweens::Scale(panel->child(i), Vec3::Zero(), 0.2f).SetEase(Ease::Linear);
    MainPanel(0.2f);
}

void GamePlay3D::Home() {
    PlayClick();
    SceneChangeController::Change(kMainMenuScene, true);
}

// Called by OnUpdate for the back key too, so the key gives the same click sound as the button.
void GamePlay3D::Back() {
    PlayClick();
    SceneChangeController::Change(kWashroomSelectionScene, true);
}

// ---------------------------------------------------------------------------------------------
// Walk and flash

void GamePlay3D::ModelWalkAnimation() {
    // Starts a chain of its own: a 1 s walk, the flash, a 4 s pause and, through EndAnimations,
    // the side panel. Without a model it ends here.
    if (GameObject* m = Go(model))
        Tweens::Move(m, Vec3::Zero(), 1).SetEase(Ease::Linear).SetOnComplete(&gameObject(), "ModelAnimations");
}

void GamePlay3D::ModelAnimations() {
    StartFlash();
    // The 4 s run from the start of the flash, which takes about 1.2 s of them.
    CallLater("EndAnimations", 4);
}

void GamePlay3D::EndAnimations() {
    if (GameObject* m = Go(model))
        Tweens::Move(m, Vec3::Zero(), 1).SetDelay(1).SetEase(Ease::Linear).SetOnComplete(&gameObject(), "SidePanelAnimation");
}

// Starts the routine and returns at once; the steps that call it carry on underneath the fading
// veil.
void GamePlay3D::StartFlash() { StartRoutine(LoadingEfect()); }

// Fades a grey veil from opaque to clear. The image is held as a handle and tested in each frame,
// so a missing flash costs the effect but not the flow.
eng::Routine GamePlay3D::LoadingEfect() {
    GameObject* flash = UiChild(9, "the flash");
    eng::Handle<eng::Image> image = flash ? flash->GetComponent<eng::Image>() : nullptr;
    for (float a = 1; a > -0.2f; a -= eng::Time::deltaTime()) {
        // Below zero the veil is simply gone; the routine still takes its full 1.2 s.
        if (eng::Image* i = image.Get()) i->color = {0.5f, 0.5f, 0.5f, std::max(a, 0.0f)};
        co_await eng::NextFrame();
    }
}

}  // namespace game
