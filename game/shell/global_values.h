#pragma once
// State that outlives a scene. The preference keys persist across runs of the app; GlobalValues
// lives for one run only and starts from its defaults every time the app starts, so the washroom
// progress begins again at the first washroom in every run.
//
// GlobalValues fields read and assign like plain values; counters change through get():
//   GlobalValues::cleanablewashroom = 2;
//   ++GlobalValues::rateCounter.get();
#include <cstdint>

#include "engine/core/run_reset.h"
#include "engine/platform/preferences.h"

namespace game {

// A persisted integer preference with the default its readers use when it was never written.
struct PreferenceKey {
    const char* name;
    int32_t defaultValue;

    int32_t Get() const { return eng::Preferences::GetInt(name, defaultValue); }
    // False (with a log line) when the value could not be saved; it still holds for this run.
    bool Set(int32_t value) const { return eng::Preferences::SetInt(name, value); }
};

// Every key the app keeps in the preference store.
struct PreferenceKeys {
    // 1 once the player went to rate the app: the rating prompt is never offered again.
    static constexpr PreferenceKey Rated{"Rated", 0};
    // 0 until the painting-control settings panel has been shown, on the first start of painting.
    static constexpr PreferenceKey InitialControlDemo{"InitialControlDemo", 0};
    // 1: brush mode is entered by a long press; 0: by a separate toggle button.
    static constexpr PreferenceKey BrushControl{"BrushControl", 1};
};

class GlobalValues {
public:
    // Index of the next washroom to clean: washrooms 0 to cleanablewashroom can be played, those
    // below it show as cleaned.
    static inline eng::RunLong<int32_t> cleanablewashroom{0};
    // Every washroom counts as cleaned: all show clean and playable.
    static inline eng::RunLong<bool> allWashroomCleaned{false};
    // Visits to the washroom-selection screen in this run.
    static inline eng::RunLong<int32_t> rateCounter{0};
    // The 3D washroom being played (0, 1 or 2).
    static inline eng::RunLong<int32_t> selected3D_Catagory{0};
};

}  // namespace game
