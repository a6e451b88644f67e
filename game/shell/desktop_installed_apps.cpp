/*
 * Answers whether an app is installed by looking for its desktop entry in folders worked out from
 * environment variables. IsInstalled first checks the identifier, then builds the folder list
 * afresh and stops at the first match, so a changed environment or a new entry shows at the next
 * question. A folder that can't be opened is passed over.
 */
#include "game/shell/desktop_installed_apps.h"

#include <cstdlib>
#include <memory>
#include <system_error>

#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"

namespace game {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> ProcessEnvironment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    // Keeps unset apart from set but empty, and copies the text because getenv's buffer may change
    // later.
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// An absolute folder from a variable, or nullopt when it is unset, empty or relative.
std::optional<fs::path> AbsoluteFolder(const std::optional<std::string>& value) {
    if (!value || value->empty()) return std::nullopt;
    fs::path p(*value);
    if (!p.is_absolute()) return std::nullopt;
    return p;
}

}  // namespace

DesktopInstalledApps::DesktopInstalledApps(Environment environment) : m_environment(std::move(environment)) {
    if (!m_environment) m_environment = ProcessEnvironment;
}

std::vector<fs::path> DesktopInstalledApps::ApplicationFolders(const Environment& environment) {
    // Calling an empty std::function throws, so this static method needs its own fallback beside
    // the constructor's.
    const Environment env = environment ? environment : Environment(ProcessEnvironment);
    std::vector<fs::path> folders;
    // A relative XDG_DATA_HOME counts as unset, so the lookup falls through to HOME.
    if (auto dataHome = AbsoluteFolder(env("XDG_DATA_HOME"))) {
        folders.push_back(*dataHome / "applications");
    } else if (auto home = AbsoluteFolder(env("HOME"))) {
        folders.push_back(*home / ".local" / "share" / "applications");
    }
    std::string dataDirs = env("XDG_DATA_DIRS").value_or("");
    if (dataDirs.empty()) dataDirs = "/usr/local/share:/usr/share";
    size_t start = 0;
    // Empty pieces are dropped by AbsoluteFolder. "/a::/b" has length 6: start 0 gives "/a", start
    // 3 an empty piece, start 4 gives "/b", and start 7 ends the loop.
    while (start <= dataDirs.size()) {
        size_t end = dataDirs.find(':', start);
        if (end == std::string::npos) end = dataDirs.size();
        if (auto dir = AbsoluteFolder(dataDirs.substr(start, end - start))) folders.push_back(*dir / "applications");
        start = end + 1;
    }
    return folders;
}

bool DesktopInstalledApps::IsInstalled(const std::string& packageId) {
    std::string why;
    const std::string entryName = packageId + ".desktop";
    // The empty identifier is tested separately, since the name built from it, ".desktop", is not
    // empty.
    if (packageId.empty() || !eng::IsPlainFileName(entryName, &why)) {
        eng::LogError("InstalledApps: refused the app identifier \"" + eng::PrintableText(packageId) + "\": " +
                      (packageId.empty() ? std::string("it is empty") : why));
        return false;
    }
    for (const fs::path& folder : ApplicationFolders(m_environment)) {
        // The folder is listed and each name compared byte for byte, so the answer is the same on
        // file systems that fold case.
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        if (ec) continue;
        for (const fs::directory_iterator end; it != end; it.increment(ec)) {
            if (ec) break;
            if (it->path().filename().string() != entryName) continue;
            std::error_code typeError;
            // The type check follows symbolic links, so a link to a regular file counts, while a
            // directory or a dangling link does not and the search goes on.
            if (fs::is_regular_file(it->path(), typeError)) return true;
        }
    }
    return false;
}

void UseDesktopInstalledApps() { eng::Platform::SetInstalledApps(std::make_shared<DesktopInstalledApps>()); }

}  // namespace game
