#pragma once
// HandedInstrument: what every instrument that the stage script calls into view shares, whatever it
// then does with its spots. The wipe cleaners and the sprayers build on it, and so do the
// automatic instruments, which enter the same way without a hand or an indication.
//
//   out of view     where the scene puts the instrument (and its pointing hand, if it has one)
//   Enter()         on its instrument name: the tool cue (if asked for); after 1 s instrument and
//                   hand slide in over 0.5 s (ease-out-expo) to the instrument's parking marker and
//                   HandDummy; at 1.5 s "IndicationOn" shows the indication object
//   TakeUp()        picked up: the indication hides (also the one still due), the slide in stops
//                   pulling the instrument away from the finger, the hand springs out of view
//   ReturnToParking()  released before its task is done: the indication shows, instrument and
//                   hand spring back to their recorded in-view places
//   TakeOutOfHand() its task is done: OperationDone, the held element cleared, the button off, so
//                   no further message of the hold reaches it and it cannot be picked up again
//   ReturnThenLeave(m)  instrument and hand spring to their in-view places; when the instrument is
//                   there, method m is called by name, which normally calls Leave()
//   Leave()         instrument and hand spring to their recorded out-of-view places
//
// A derived class names its parking marker and its two recorded places under its own field names
// (Places()), and its indication object in IndicationReferences (Indication(); none for the
// automatic instruments). A missing hand, marker or indication leaves that part of a move out.
// RecordPlaces() is called once before the first frame, from the derived class's OnStart.
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/tween/tween.h"
#include "game/stage/indication_references.h"
#include "game/stage/instrument_base_controller.h"

namespace game {

class HandedInstrument : public InstrumentBaseController {
public:
    inline static constexpr float kEntranceDelay = 1.0f;
    inline static constexpr float kMoveTime = 0.5f;
    inline static constexpr float kIndicationDelay = 1.5f;
    // Spots fade frame by frame in floats, and the rounding of some hundred subtractions would
    // otherwise keep a spot one frame past the time it takes to fade to a threshold (0.2 for the
    // wipe cleaners, 0.7 and 0.1 for the stain remover). The margin is far below one frame's step
    // at any frame rate we run.
    inline static constexpr float kAlphaMargin = 1e-4f;

    // The pointing hand; where the scene puts it is its out-of-view place. May be empty.
    eng::Handle<eng::RectTransform> Hand;
    // Marker of the hand's in-view place.
    eng::Handle<eng::RectTransform> HandDummy;
    // Recorded before the first frame.
    eng::Vec3 HandDefaultPositionOutCamera{};
    eng::Vec3 HandDefaultPositionInCamera{};

    // Shows the indication object; called by name 1.5 s after an entrance.
    void IndicationOn();

protected:
    // The instrument's parking marker and its two recorded places, as fields of the derived class.
    struct Parking {
        eng::Handle<eng::RectTransform>* dummy = nullptr;
        eng::Vec3* out = nullptr;
        eng::Vec3* in = nullptr;
    };
    virtual Parking Places() = 0;
    // The instrument's indication object among IndicationReferences; nullptr for none.
    virtual eng::Handle<eng::GameObject> IndicationReferences::*Indication() const { return nullptr; }

    // Records the four places: out = own and hand positions now, in = the parking marker's and
    // HandDummy's positions.
    void RecordPlaces();
    void Enter(bool toolCue);
    void TakeUp();
    void ReturnToParking();
    void TakeOutOfHand();
    void ReturnThenLeave(const std::string& reachedMethod);
    void Leave();
    void ShowIndication(bool on);
    // A new move of the hand, or of the instrument, replaces the one under way, so two tweens never
    // drive one position.
    eng::TweenHandle MoveHand(eng::Vec3 to, eng::Ease ease, float delay = 0);
    eng::TweenHandle MoveInstrument(eng::Vec3 to, eng::Ease ease, float delay = 0, float time = kMoveTime);
    // The instrument's move along a smooth path through `points`, starting at the first.
    eng::TweenHandle MoveInstrumentAlong(std::vector<eng::Vec3> points, eng::Ease ease, float delay = 0,
                                         float time = kMoveTime);

private:
    eng::TweenHandle m_handMove;
    eng::TweenHandle m_instrumentMove;
};

// The content a handed instrument needs: its tip as child 0 (when `needsTip`), Hand, HandDummy and
// its parking marker (named `dummyName` in the messages).
void RequireHandedContent(const HandedInstrument& instrument, const eng::Handle<eng::RectTransform>& dummy,
                          const char* dummyName, bool needsTip, std::vector<std::string>& problems);

}  // namespace game
