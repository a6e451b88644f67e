// The preferences file: any bytes as the file a run starts with, read, then changed and saved.
#include <filesystem>

#include "engine/platform/data_dirs.h"
#include "engine/platform/preferences.h"
#include "fuzz/fuzz_target.h"

WR_FUZZ_TARGET(preferences) {
    namespace fs = std::filesystem;
    const fs::path root = fuzz::ScratchFolder() / "data";
    std::error_code ec;
    fs::remove_all(root, ec);
    eng::DataDirs::UseRoot(root);
    fuzz::WriteScratch("data/prefs/prefs.json", data, size);
    eng::Preferences::Reload();
    (void)eng::Preferences::GetInt("Rated", -1);
    (void)eng::Preferences::HasKey("BrushControl");
    eng::Preferences::SetInt("InitialControlDemo", 1);
}
