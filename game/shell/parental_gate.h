#pragma once
// The grown-up check that stands before anything that leaves the game: the store page, the maker's
// social page, the rating prompt's yes and the share sheet's folder. It is drawn by the game over
// everything else of the scene and swallows every press that is not meant for it.
//
// The check: three numbers are written out in words ("Tap seven, two, five") over a row of keys
// 1 to 9, and the keys must be tapped in that order. A parent reads it at a glance; a child who
// cannot read yet passes by chance about once in 700 tries (one key of nine right, three times),
// and a wrong key or the close button ends the try. A press-and-hold gate was not chosen: small
// children hold buttons down all the time, and a hold passes by accident.
//
// The setting "parentalGate" (content/settings.json, on unless false) turns it off; then what was
// asked for happens at once. Every opening, pass and refusal is a log line ("ParentalGate: ...").
//
// Layout the code relies on (prefabs/ui/ParentalGate):
//   as every panel over a scene (overlay_panel.h): child 0 the backdrop, child 1 the panel
//   keys[i]        the key of the number i + 1, a button bound to OnDigit(i + 1)
//   question       the text that names the numbers
//   progress[k]    a mark that lights up once the k-th number has been tapped
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace game {

class ParentalGate : public eng::Component {
public:
    static constexpr const char* kPrefab = "prefabs/ui/ParentalGate";
    static constexpr int kDigits = 3;

    std::vector<eng::Handle<eng::GameObject>> keys;
    eng::Handle<eng::Text> question;
    std::vector<eng::Handle<eng::Image>> progress;
    // The keys to tap, in order (filled when the gate opens); scripts pass the gate through them.
    std::vector<eng::Handle<eng::GameObject>> answer;

    // Asks for a grown-up before `what` (named in the log lines) happens: `onPass` runs once the
    // gate is passed, or at once when the setting turns the gate off. While a gate is open another
    // question is ignored. A refusal runs nothing. A gate whose scene goes ends unanswered.
    static void Ask(const std::string& what, std::function<void()> onPass);
    // The open gate, if any.
    static ParentalGate* Open();

    // A key: the next number in order moves the gate on (the last one passes it); any other refuses.
    void OnDigit(int digit);
    // The close button: refuses.
    void OnClose();

    // The numbers asked for, in order.
    const std::vector<int>& digits() const { return m_digits; }
    // "Tap seven, two, five"
    static std::string Question(const std::vector<int>& digits);

private:
    void Begin(const std::string& what, std::function<void()> onPass);
    void Refuse(const std::string& why);
    void Close();

    std::string m_what;
    std::function<void()> m_onPass;
    std::vector<int> m_digits;
    int m_entered = 0;
    bool m_done = false;
};

}  // namespace game
