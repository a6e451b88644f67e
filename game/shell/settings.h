#pragma once
// Build settings: the links and identifiers of outside services (the store page, the maker's social
// page), kept in the content file settings.json as one JSON object of strings:
//
//   {"storeLink": "https://...", "socialAppPackage": "...", "socialAppLink": "https://...",
//    "socialWebLink": "https://...", "parentalGate": true}
//
// Switches ("parentalGate") are JSON booleans. The file is read once per run, the first time a
// setting is asked for.
#include <optional>
#include <string>

namespace game {

class Settings {
public:
    static constexpr const char* kStoreLink = "storeLink";
    static constexpr const char* kSocialAppPackage = "socialAppPackage";
    static constexpr const char* kSocialAppLink = "socialAppLink";
    static constexpr const char* kSocialWebLink = "socialWebLink";
    // Whether a grown-up check stands before anything that leaves the game (on unless false).
    static constexpr const char* kParentalGate = "parentalGate";

    // The text of a setting. A key that is missing, empty or not text gives nullopt and one log line
    // naming it; a missing or damaged file counts as holding no keys (one log line when it is read).
    static std::optional<std::string> Get(const std::string& key);
    // A switch: `fallback` when the key is missing; a value that is not a boolean gives `fallback`
    // and one log line naming it.
    static bool Flag(const std::string& key, bool fallback);
    // Reads the file again at the next Get; a fresh run does this too.
    static void Reload();
};

}  // namespace game
