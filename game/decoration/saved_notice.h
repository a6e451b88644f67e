#pragma once
// What a player sees when the decorated washroom is saved: a camera flash over the screen, the
// picture shrinking and flying into a gallery icon, and the saved notice on a large card that says
// where the picture went (the album in the pictures folder, with its real place shortened).
//
// The notice is the scene's own text (the object tagged "SavingGallery"): its text is kept, and the
// card is built behind it as the scene starts, in the notice's place, as its sibling. The card shows while the
// notice's text shows, so the scene's timing of the notice is the card's. Everything here is built
// in code from three pictures (art/ui/notice_panel, art/ui/gallery, and the captured picture), so
// every decoration scene gets it without content of its own; none of it catches a press.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/picture.h"

namespace game {

class SavedNotice {
public:
    // The card's parts, by object name under the card.
    static constexpr const char* kCardName = "SavedCard";
    static constexpr const char* kIconName = "GalleryIcon";
    static constexpr const char* kWhereName = "Where";
    static constexpr const char* kFlashName = "SaveFlash";
    static constexpr const char* kFlyingName = "SavedPicture";
    static constexpr float kFlashSeconds = 0.4f;
    // The picture waits for the flash to peak, then flies; it lands well within the notice's 2 s.
    static constexpr float kFlightDelay = 0.15f;
    static constexpr float kFlightSeconds = 0.6f;
    static constexpr float kIconPopSeconds = 0.15f;
    // The card's pictures (content paths).
    static constexpr const char* kCardPicture = "art/ui/notice_panel";
    static constexpr const char* kIconPicture = "art/ui/gallery";

    // Builds the card around `notice` (once; nothing without a notice or its canvas).
    static void Prepare(eng::GameObject* notice);
    // Shows or hides the card with the notice's text.
    static void Show(eng::GameObject* notice, bool shown);
    // The card's "where" line for a picture saved in `album`, from the gallery's location of it.
    static void SetWhere(eng::GameObject* notice, const std::string& album, const std::string& location);
    // The flash and the flight of `picture`, taken from the screen's lower-left corner, into the
    // card's gallery icon; the icon pops and the small cue plays as it lands.
    static void PlaySaved(eng::GameObject* notice, std::shared_ptr<eng::Picture> picture);
    // What must not be in a picture taken while a save is still being shown.
    static std::vector<eng::GameObject*> Shown(eng::GameObject* notice);

    // `path` for a parent to read: the home folder as "~", and a long path cut to its last
    // folders after ".../".
    static std::string ShortPath(const std::string& path, const std::string& home);
};

}  // namespace game
