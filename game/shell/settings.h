#pragma once
// Build settings: the links and identifiers of outside services (the store page, the maker's social
// page), kept in the content file settings.json as one JSON object of strings:
//
//   {"storeLink": "https://...", "socialAppPackage": "...", "socialAppLink": "https://...",
//    "socialWebLink": "https://..."}
//
// The file is read once per run, the first time a setting is asked for.
#include <optional>
#include <string>

namespace game {

class Settings {
public:
    static constexpr const char* kStoreLink = "storeLink";
    static constexpr const char* kSocialAppPackage = "socialAppPackage";
    static constexpr const char* kSocialAppLink = "socialAppLink";
    static constexpr const char* kSocialWebLink = "socialWebLink";

    // The text of a setting. A key that is missing, empty or not text gives nullopt and one log line
    // naming it; a missing or damaged file counts as holding no keys (one log line when it is read).
    static std::optional<std::string> Get(const std::string& key);
    // Reads the file again at the next Get; a fresh run does this too.
    static void Reload();
};

}  // namespace game
