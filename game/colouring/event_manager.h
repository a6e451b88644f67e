#pragma once
// The colouring area's two notifications, raised by the paint rule: a cell was painted with its
// own colour (CorrectColor), and a cell of one palette number was painted (SingleColorComplete,
// with the number in decimal). Used only through its statics.
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace game {

class EventManager : public eng::Component {
public:
    using EventAction = eng::StaticEvent<>;
    using ColorButtonAction = eng::StaticEvent<std::string>;

    static inline EventAction CorrectColor{"EventManager.CorrectColor"};
    static inline ColorButtonAction SingleColorComplete{"EventManager.SingleColorComplete"};

    static void CheckImage() { CorrectColor.Raise(); }
    static void SingleColorCompleteEvent(std::string key) { SingleColorComplete.Raise(std::move(key)); }
};

}  // namespace game
