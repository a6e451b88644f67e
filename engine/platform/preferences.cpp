#include "engine/platform/preferences.h"

#include <limits>
#include <map>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/run_reset.h"
#include "engine/core/trace.h"
#include "engine/platform/data_dirs.h"
#include "engine/core/file_io.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

// Three integer keys fit in a few dozen bytes; a file far larger than any real preferences file is
// not read (it would slow every start and be rewritten on every save) but kept aside as damaged.
constexpr std::uintmax_t kMaxPreferencesBytes = 64 * 1024;

struct PreferenceState {
    bool loaded = false;
    fs::path loadedFrom;
    std::map<std::string, int32_t> values;
    // Set when the file may not be saved over: a damaged file that could not be moved aside, or a
    // file that exists but cannot be read (its values may be good; only this program cannot see them).
    bool damagedInPlace = false;
};

PreferenceState& State() {
    static PreferenceState state;
    // A fresh run reads the file again, as a freshly started program would.
    static const bool registered = (RunReset::Register([] { State().loaded = false; }), true);
    (void)registered;
    return state;
}

// The values of a preferences file, or nullopt with *why set when it is not one.
std::optional<std::map<std::string, int32_t>> ParseValues(const std::vector<uint8_t>& bytes, std::string* why) {
    Json doc = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded()) {
        *why = "it is not valid JSON";
        return std::nullopt;
    }
    if (!doc.is_object()) {
        *why = "it is not a JSON object";
        return std::nullopt;
    }
    std::map<std::string, int32_t> values;
    for (auto& [key, value] : doc.items()) {
        if (!value.is_number_integer()) {
            *why = "the value of \"" + PrintableText(key) + "\" is not an integer";
            return std::nullopt;
        }
        const bool fits = value.is_number_unsigned()
                              ? value.get<uint64_t>() <= uint64_t(std::numeric_limits<int32_t>::max())
                              : value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                                    value.get<int64_t>() <= std::numeric_limits<int32_t>::max();
        if (!fits) {
            *why = "the value of \"" + PrintableText(key) + "\" is outside the 32-bit range";
            return std::nullopt;
        }
        values[key] = static_cast<int32_t>(value.get<int64_t>());
    }
    return values;
}

// Keeps a damaged file aside, so it is never overwritten. False when it stays where it is.
bool KeepAside(const fs::path& path, const std::string& why) {
    std::string error;
    if (auto aside = MoveAside(path, &error)) {
        LogError("Preferences: " + path.string() + " is damaged (" + why + "); kept it as " +
                 aside->filename().string() + " and started from defaults");
        return true;
    }
    LogError("Preferences: " + path.string() + " is damaged (" + why + ") and could not be kept aside (" + error +
             "); started from defaults and will not save over it");
    return false;
}

void Load(PreferenceState& state) {
    state.loaded = true;
    state.loadedFrom = Preferences::FilePath();
    state.values.clear();
    state.damagedInPlace = false;
    std::error_code ec;
    // Writers killed half-way leave their temporary files; they are never needed again.
    RemoveStaleTemporaryFiles(state.loadedFrom.parent_path());
    if (!fs::exists(fs::symlink_status(state.loadedFrom, ec))) return;
    std::string why;
    const std::uintmax_t size = fs::file_size(state.loadedFrom, ec);
    if (!ec && size > kMaxPreferencesBytes) {
        state.damagedInPlace = !KeepAside(state.loadedFrom, "it is " + std::to_string(size) +
                                                                " bytes, more than preferences ever take");
        return;
    }
    auto bytes = ReadWholeFile(state.loadedFrom, &why);
    if (!bytes) {
        LogError("Preferences: " + state.loadedFrom.string() + " cannot be read (" + why +
                 "); left it as it is, started from defaults and will not save over it");
        state.damagedInPlace = true;
        return;
    }
    std::optional<std::map<std::string, int32_t>> values = ParseValues(*bytes, &why);
    if (!values) {
        state.damagedInPlace = !KeepAside(state.loadedFrom, why);
        return;
    }
    state.values = std::move(*values);
}

PreferenceState& Loaded() {
    PreferenceState& state = State();
    if (!state.loaded || state.loadedFrom != Preferences::FilePath()) Load(state);
    return state;
}

bool Save(const PreferenceState& state) {
    if (state.damagedInPlace) {
        LogError("Preferences: not saving over " + state.loadedFrom.string() +
                 "; the change holds only until the app closes");
        return false;
    }
    Json doc = Json::object();
    for (const auto& [key, value] : state.values) doc[key] = value;
    const std::string text = doc.dump(1) + "\n";
    std::error_code ec;
    fs::create_directories(state.loadedFrom.parent_path(), ec);
    std::string error;
    if (!WriteFileAtomic(state.loadedFrom, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, &error)) {
        LogError("Preferences: could not save (" + error + "); the change holds only until the app closes");
        return false;
    }
    return true;
}

}  // namespace

fs::path Preferences::FilePath() { return DataDirs::preferences() / "prefs.json"; }

int32_t Preferences::GetInt(const std::string& key, int32_t defaultValue) {
    const auto& values = Loaded().values;
    auto it = values.find(key);
    return it == values.end() ? defaultValue : it->second;
}

bool Preferences::HasKey(const std::string& key) { return Loaded().values.contains(key); }

bool Preferences::SetInt(const std::string& key, int32_t value) {
    if (!IsValidUtf8(key)) {
        LogError("Preferences: refused the key \"" + PrintableText(key) + "\", which is not valid UTF-8");
        return false;
    }
    PreferenceState& state = Loaded();
    state.values[key] = value;
    Trace::Write("pref", {{"key", key}, {"value", value}});
    return Save(state);
}

void Preferences::Reload() { Load(State()); }

}  // namespace eng
