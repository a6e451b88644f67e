#pragma once
// The main menu's buttons (play, category panels, the 3D washrooms, music switch, share, rate, like)
// and the back key of the washroom-selection screen, where this controller sits too.
//
// Layout the code relies on:
//   catagoryPanel / i             the panel of categories of category type i
//   catagoryType                  the panel of category-type icons
//   Music                         the image inside the music button (the button's child 0)
//   Music / 0                     the music-off mark
//   a 3D category button          a child of its category; the category's sibling index is the
//                                 3D washroom's number
//   ShareUpdated                  on the same object as this controller, for the share button
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/render/picture.h"
#include "engine/ui/image.h"

namespace game {

class GamePlayController : public eng::Component {
public:
    // The picture the share button shares; empty: the screen is captured instead.
    std::shared_ptr<eng::Picture> texture;
    // May be empty.
    eng::Handle<eng::Image> Music;
    eng::Handle<eng::Transform> catagoryPanel;
    eng::Handle<eng::Transform> catagoryType;

    void OnStart() override;
    void SoundsPlayedAtStart(std::vector<std::shared_ptr<eng::AudioClip>>& clips) const override;
    void OnUpdate() override;

    void OnPlay();
    void OnLoadScene(const std::string& sceneName);
    void SelectedCatagory(int index);
    void GoBackToCatagoryIcons();
    void SelectedCatagoryFor3D();
    void OnMusicClick();
    void OnShare();
    void OnRate();
    void OnLike();

private:
    // A category panel is open in place of the type icons.
    bool isCatagorySelected = false;
};

}  // namespace game
