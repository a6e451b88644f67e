/*
 * Decides where preferences, storage and gallery live and keeps the choice in one shared slot. The
 * getters read it through Paths(), which fills an empty slot with the desktop defaults; Set,
 * UseRoot and UseDesktopDefaults overwrite it. The defaults come from environment variables first,
 * then the user-dirs file for pictures, then fixed folders under home. Getters return copies, so a
 * path fetched earlier does not follow a later change.
 */
#include "engine/platform/data_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "engine/core/log.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

// Part of both the preferences and the storage path, so data saved under one name is not found
// after changing it.
constexpr const char* kAppFolder = "washroom";

std::optional<DataDirPaths>& Current() {
    static std::optional<DataDirPaths> paths;
    return paths;
}

const DataDirPaths& Paths() {
    // Filled on first use only, so a Set() made before any getter keeps these defaults from being
    // computed here.
    if (!Current()) Current() = DataDirs::DesktopDefaults();
    return *Current();
}

fs::path HomeFolder(const DataDirs::Environment& environment) {
    if (auto home = environment("HOME"); home && !home->empty()) return *home;
    // An empty HOME counts as unset; the account database is asked next, and the current folder is
    // the last resort.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    std::error_code ec;
    fs::path here = fs::current_path(ec);
    LogError("DataDirs: no home folder is known (HOME is unset); using " + here.string());
    return here;
}

std::optional<fs::path> AbsoluteVariable(const DataDirs::Environment& environment, const std::string& name) {
    auto value = environment(name);
    if (!value || value->empty()) return std::nullopt;
    fs::path p(*value);
    // A relative value is treated like an unset one, so the caller's value_or fallback applies.
    if (!p.is_absolute()) return std::nullopt;
    return p;
}

// "$HOME/x" and "${HOME}/x" become <home>/x, as xdg-user-dirs writes them.
std::string ExpandHome(const std::string& value, const fs::path& home) {
    for (std::string_view prefix : {"$HOME", "${HOME}"}) {
        // The prefix must end the value or be followed by a slash. With home /home/u, "$HOME/Pics"
        // becomes /home/u/Pics, while "$HOMEX/Pics" stays as it is and later fails the
        // absolute-path check.
        if (value.starts_with(prefix) && (value.size() == prefix.size() || value[prefix.size()] == '/'))
            return home.string() + value.substr(prefix.size());
    }
    return value;
}

// The last XDG_PICTURES_DIR assignment of a user-dirs.dirs file, unquoted and unescaped.
std::optional<std::string> PicturesEntry(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
    std::optional<std::string> found;
    std::string line;
    while (std::getline(in, line)) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        std::string_view rest = std::string_view(line).substr(start);
        if (!rest.starts_with(kKey)) continue;
        rest.remove_prefix(kKey.size());
        std::string value;
        if (!rest.empty() && rest.front() == '"') {
            bool closed = false;
            for (size_t i = 1; i < rest.size(); ++i) {
                // A backslash makes the next character literal, so an escaped quote joins the
                // value instead of closing it.
                if (rest[i] == '\\' && i + 1 < rest.size()) {
                    value += rest[++i];
                } else if (rest[i] == '"') {
                    closed = true;
                    break;
                } else {
                    value += rest[i];
                }
            }
            // A line without its closing quote is skipped, and an earlier valid entry stays in
            // force.
            if (!closed) continue;
        } else {
            // Trimming "\r" as well keeps a file with Windows line endings from leaving it at the
            // end of the folder name.
            size_t end = rest.find_last_not_of(" \t\r");
            value = end == std::string_view::npos ? std::string() : std::string(rest.substr(0, end + 1));
        }
        found = value;
    }
    return found;
}

fs::path MakeAbsolute(const fs::path& p) {
    std::error_code ec;
    fs::path a = fs::absolute(p, ec);
    // Fixing the path now keeps the folders in place if the working directory changes later.
    // Normalising is purely textual: "a/../b" under /w becomes /w/b without resolving symbolic
    // links.
    return ec ? p : a.lexically_normal();
}

}  // namespace

// The lookup function replaces only the environment variables; the account database and the
// user-dirs file are still read from the system.
DataDirPaths DataDirs::DesktopDefaults(const Environment& environment) {
    const fs::path home = HomeFolder(environment);
    const fs::path dataHome = AbsoluteVariable(environment, "XDG_DATA_HOME").value_or(home / ".local" / "share");
    DataDirPaths paths;
    paths.preferences = dataHome / kAppFolder / "prefs";
    paths.storage = dataHome / kAppFolder / "storage";

    std::optional<fs::path> pictures;
    if (auto fromEnvironment = environment("XDG_PICTURES_DIR")) {
        fs::path p = ExpandHome(*fromEnvironment, home);
        if (p.is_absolute()) pictures = p;
    }
    // Reached with no value also when the variable was set but not absolute after expansion, so a
    // bad variable falls through to the file.
    if (!pictures) {
        const fs::path configHome = AbsoluteVariable(environment, "XDG_CONFIG_HOME").value_or(home / ".config");
        if (auto entry = PicturesEntry(configHome / "user-dirs.dirs")) {
            fs::path p = ExpandHome(*entry, home);
            if (p.is_absolute()) pictures = p;
        }
    }
    paths.gallery = pictures.value_or(home / "Pictures");
    return paths;
}

DataDirPaths DataDirs::DesktopDefaults() {
    return DesktopDefaults([](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        // getenv returns null for an unset variable, which must not be turned into a std::string.
        return value ? std::optional<std::string>(value) : std::nullopt;
    });
}

fs::path DataDirs::preferences() { return Paths().preferences; }
fs::path DataDirs::storage() { return Paths().storage; }
fs::path DataDirs::gallery() { return Paths().gallery; }

void DataDirs::Set(fs::path preferences, fs::path storage, fs::path gallery) {
    // All three are checked before anything is stored, so a refused call cannot leave a mix of old
    // and new folders.
    if (preferences.empty() || storage.empty() || gallery.empty()) {
        LogError("DataDirs: refused an empty data folder; the folders stay as they were");
        return;
    }
    Current() = DataDirPaths{MakeAbsolute(preferences), MakeAbsolute(storage), MakeAbsolute(gallery)};
}

void DataDirs::UseRoot(const fs::path& dir) {
    // Set() could not catch this: an empty dir joined with "prefs" gives the relative path
    // "prefs", which is not empty.
    if (dir.empty()) {
        LogError("DataDirs: refused an empty data folder; the folders stay as they were");
        return;
    }
    Set(dir / "prefs", dir / "storage", dir / "gallery");
}

// Reads the environment again at once, rather than emptying the slot for the next getter to fill.
void DataDirs::UseDesktopDefaults() { Current() = DesktopDefaults(); }

}  // namespace eng
