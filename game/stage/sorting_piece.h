#pragma once
// What the sorting pieces share. An item (lying about, or floating on the flood water) is dragged
// back to its place; a piece of waste (lying about, or floating) is dragged into the dust bin.
// ItemController and FloatingItemController are one ItemPiece each, WasteController and
// FloatingWasteController one WastePiece each; the classes add only what makes them differ: the
// hint pulse of the pieces lying about, the bobbing of the floating ones, the bin's place while a
// piece is held, the bin cue and the time the piece takes to shrink away in the bin.
//
// Content: an item's ReferenceItem is its ghost at its place, switched off at the start, with the
// place's two size markers as child 0 and child 1. A waste piece's object is named "Trash", and its
// DustBin has the markers of its opening as child 0 (lower) and child 1 (upper).
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/time/routine.h"
#include "engine/tween/tween.h"
#include "game/stage/instrument_base_controller.h"

namespace game {

// The reach factor of every sorting piece.
inline constexpr float kPieceReach = 0.8f;
// The name every waste piece's object carries; the bin stays out while one of them is held.
inline constexpr std::string_view kTrashName = "Trash";

class ItemPiece : public InstrumentBaseController {
public:
    // The item's image at its proper place (its ghost); child 0 and child 1 are the place's markers.
    eng::Handle<eng::RectTransform> ReferenceItem;

    void OnStart() override;
    void InstrumentIsCaptured() override;
    void InstrumentIsBeingDragged() override;
    void InstrumentIsLeft() override;

protected:
    // What the class does first when the item is picked up.
    virtual void OnPickedUp() = 0;
    // What the class adds to the release, given the tween that takes the item home.
    virtual void OnSentHome(eng::TweenHandle home) = 0;
    virtual void RaiseCompletion() = 0;
    // A hint shows where the item goes: its ghost comes up at its place with a pulsing glow for a
    // few seconds, and goes again unless the item is held (the ghost shows then anyway) or home.
    void PointAtPlace();

private:
    void ShowGhost(bool on);
    eng::TweenHandle m_home;
};

class WastePiece : public InstrumentBaseController {
public:
    // The dust bin; child 0 and child 1 mark its opening, child 1 the upper one.
    eng::Handle<eng::RectTransform> DustBin;
    // Where the bin goes while a floating piece is held; not read for pieces lying about.
    eng::Handle<eng::RectTransform> DustBinTargetDummy;
    // The bin's world position before the first frame: its rest place, out of the way.
    eng::Vec3 DustBinDefaultPosition{};
    // Where the bin goes while this piece is held.
    eng::Vec3 DustBinPosition{};
    // Kept for the content; nothing reads it.
    bool WasteCapturedAgain = false;

    void OnStart() override;
    void InstrumentIsCaptured() override;
    void InstrumentIsBeingDragged() override;
    void InstrumentIsLeft() override;

    // Started when the piece has fallen into the bin: 0.9 s later the bin goes back to its rest
    // place, unless the player is then holding another piece named "Trash".
    eng::Routine WaitingForNewSelectedReference();

protected:
    virtual eng::Vec3 BinPlaceWhileHeld() const = 0;
    virtual void OnPickedUp() = 0;
    virtual void OnThrown() = 0;  // the cue, when the class has one
    virtual float ShrinkTime() const = 0;
    virtual void OnSentHome(eng::TweenHandle home) = 0;
    virtual void RaiseCompletion() = 0;
    // A hint shows where the waste goes: the bin comes to where it stands while a piece is held,
    // glowing, for a few seconds, and goes back unless a piece of waste is held by then.
    void PointAtBin();

private:
    void MoveBin(eng::Vec3 to);
    eng::TweenHandle m_home;
};

// The throw of a piece taken by a receptacle whose markers are child 0 (lower) and child 1 (upper):
// the piece rises over 0.3 s to half the markers' distance above the upper one, then drops over
// 0.6 s to `dropBelow` world units below their midpoint; both ease-out-expo, centred between them.
void RiseAndDrop(eng::GameObject* piece, const eng::GameObject* receptacle, float dropBelow);

// The requirements both kinds of piece state for their content.
void RequireItemPlace(eng::Component& c, std::vector<std::string>& problems);
void RequireDustBin(eng::Component& c, std::vector<std::string>& problems);
void RequireTrashName(eng::Component& c, std::vector<std::string>& problems);

}  // namespace game
