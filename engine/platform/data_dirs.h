#pragma once
// Where the app keeps what it saves: preferences, its private storage and the gallery of saved
// pictures. On the desktop these follow the XDG folders; `--data-dir DIR` puts all three under DIR.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace eng {

struct DataDirPaths {
    std::filesystem::path preferences;
    std::filesystem::path storage;
    std::filesystem::path gallery;
    bool operator==(const DataDirPaths&) const = default;
};

class DataDirs {
public:
    // The folders in use. Until Set or UseRoot is called they are the desktop defaults.
    static std::filesystem::path preferences();
    static std::filesystem::path storage();
    static std::filesystem::path gallery();

    // Relative folders are made absolute at once, so a later change of the working folder does not
    // move them. An empty folder is refused with a log line and nothing changes.
    static void Set(std::filesystem::path preferences, std::filesystem::path storage, std::filesystem::path gallery);
    // DIR/prefs, DIR/storage and DIR/gallery.
    static void UseRoot(const std::filesystem::path& dir);
    static void UseDesktopDefaults();

    // Reads an environment variable; nullopt when unset.
    using Environment = std::function<std::optional<std::string>(const std::string& name)>;
    // The desktop folders for this environment: preferences and storage in
    // $XDG_DATA_HOME/washroom (else ~/.local/share/washroom), the gallery in XDG_PICTURES_DIR taken
    // from the environment or from user-dirs.dirs in $XDG_CONFIG_HOME (else ~/.config), else
    // ~/Pictures. Relative XDG folders are ignored, as the XDG rules ask.
    static DataDirPaths DesktopDefaults(const Environment& environment);
    static DataDirPaths DesktopDefaults();
};

}  // namespace eng
