/*
 * Holds what the fuzz targets share: the table they register in, a scratch folder made once per
 * process, and a log sink that drops its lines.
 */
#include <unistd.h>

#include <fstream>
#include <system_error>

#include "engine/core/log.h"
#include "fuzz/fuzz_target.h"

namespace fuzz {

namespace fs = std::filesystem;

std::vector<Target>& Targets() {
    // Registration objects in other source files fill this during static initialization, in no
    // fixed order; a local static exists by the first call, whichever comes first.
    static std::vector<Target> targets;
    return targets;
}

const fs::path& ScratchFolder() {
    static const fs::path folder = [] {
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        // The process id keeps parallel runs apart; removing the folder first clears leftovers of
        // an earlier process with the same id.
        fs::path dir = base / ("wr-fuzz-" + std::to_string(::getpid()));
        fs::remove_all(dir, ec);
        fs::create_directories(dir);
        return dir;
    }();
    return folder;
}

fs::path WriteScratch(const std::string& rel, const uint8_t* data, size_t size) {
    const fs::path path = ScratchFolder() / rel;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

void QuietLogs() {
    static const bool done = [] {
        eng::SetLogSink([](eng::LogLevel, std::string_view) {});
        return true;
    }();
    (void)done;
}

}  // namespace fuzz
