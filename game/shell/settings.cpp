/*
 * Answers lookups from settings.json, held in memory as one shared SettingsState. Get and Flag
 * load the file on first use, and Load sorts its entries into maps by type. Reload and a run reset
 * put back an empty state, so the next lookup reads the file again.
 */
#include "game/shell/settings.h"

#include <map>

#include "engine/assets/content.h"
#include "engine/core/log.h"
#include "engine/core/run_reset.h"
#include "engine/core/trace.h"

namespace game {

namespace {

constexpr const char* kFile = "settings.json";

struct SettingsState {
    bool loaded = false;
    // Only the entries whose value is text; other entries are noted in `notText`.
    std::map<std::string, std::string> values;
    // Booleans land here as well as in `flags`: "parentalGate": true answers Flag, while Get
    // reports it as not text.
    std::map<std::string, bool> notText;
    // The entries whose value is a boolean.
    std::map<std::string, bool> flags;
};

SettingsState& State() {
    static SettingsState state;
    // A static, so the reset is registered once, on the first call; the comma expression merely
    // gives it a value.
    static const bool registered = (eng::RunReset::Register([] { State() = SettingsState{}; }), true);
    (void)registered;
    return state;
}

void Load(SettingsState& s) {
    // Set before anything can fail, so a missing or damaged file is logged once and not read again
    // at each lookup.
    s.loaded = true;
    auto file = eng::Content::Resolve(kFile);
    if (!file) {
        eng::LogWarning(std::string("Settings: there is no ") + kFile + " in the content; links and app identifiers are unset");
        return;
    }
    std::string error;
    auto text = eng::Content::ReadFile(*file, &error);
    if (!text) {
        eng::LogError("Settings: " + file->string() + " could not be read: " + error);
        return;
    }
    eng::Json doc = eng::Json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        eng::LogError("Settings: " + file->string() + " is not a JSON object; links and app identifiers are unset");
        return;
    }
    for (auto& [key, value] : doc.items()) {
        if (value.is_string()) s.values[key] = value.get<std::string>();
        else s.notText[key] = true;
        if (value.is_boolean()) s.flags[key] = value.get<bool>();
    }
}

}  // namespace

std::optional<std::string> Settings::Get(const std::string& key) {
    SettingsState& s = State();
    if (!s.loaded) Load(s);
    auto it = s.values.find(key);
    if (it != s.values.end() && !it->second.empty()) return it->second;
    const char* why = s.notText.count(key) ? "is not text" : (it != s.values.end() ? "is empty" : "is missing");
    eng::LogWarning("Settings: the setting \"" + eng::Content::Printable(key) + "\" " + why + " in " + kFile);
    return std::nullopt;
}

// Only a JSON boolean counts. The text "true" in quotes is logged and gives the fallback, while a
// missing key gives it silently.
bool Settings::Flag(const std::string& key, bool fallback) {
    SettingsState& s = State();
    if (!s.loaded) Load(s);
    if (auto it = s.flags.find(key); it != s.flags.end()) return it->second;
    if (s.values.count(key) || s.notText.count(key))
        eng::LogWarning("Settings: the setting \"" + eng::Content::Printable(key) + "\" is not true or false in " + kFile +
                        "; it counts as " + (fallback ? "true" : "false"));
    return fallback;
}

void Settings::Reload() { State() = SettingsState{}; }

}  // namespace game
