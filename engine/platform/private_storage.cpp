/*
 * Reads, writes, deletes and lists whole files in one folder. Each operation that takes a name
 * passes it through Accept before the name is joined to a path, and then gets the folder from
 * UsedFolder, which sweeps out stale temporary files when the folder is new to the run. Failures
 * come back as false or nullopt rather than as exceptions from the filesystem calls that take an
 * error code.
 */
#include "engine/platform/private_storage.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/core/run_reset.h"
#include "engine/core/trace.h"
#include "engine/platform/data_dirs.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

// `action` only completes the log line; the same name rule holds for every operation.
bool Accept(const std::string& name, const char* action) {
    std::string why;
    if (IsPlainFileName(name, &why)) return true;
    LogError(std::string("PrivateStorage: refused to ") + action + " \"" + PrintableText(name) + "\": " + why);
    return false;
}

// The folder, for every operation on it. Writers killed half-way leave their temporary files
// behind; the first use of a folder in a run removes those of writers that no longer run, as the
// preferences do when they are first read.
fs::path UsedFolder() {
    static RunLong<fs::path> swept;
    const fs::path folder = PrivateStorage::Folder();
    // Comparing paths instead of keeping a flag means that a storage folder changed during the run
    // is swept too.
    if (swept.get() != folder) {
        RemoveStaleTemporaryFiles(folder);
        swept = folder;
    }
    return folder;
}

}  // namespace

fs::path PrivateStorage::Folder() { return DataDirs::storage(); }

bool PrivateStorage::Write(const std::string& name, std::span<const uint8_t> bytes) {
    if (!Accept(name, "write")) return false;
    const fs::path folder = UsedFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::string error;
    if (!WriteFileAtomic(folder / name, bytes, &error)) {
        LogError("PrivateStorage: could not write " + name + ": " + error);
        return false;
    }
    // Reached only after the write succeeded, so the trace holds no failed writes.
    Trace::Write("file", {{"action", "write"}, {"path", name}});
    return true;
}

std::optional<std::vector<uint8_t>> PrivateStorage::Read(const std::string& name) {
    if (!Accept(name, "read")) return std::nullopt;
    const fs::path path = UsedFolder() / name;
    std::error_code ec;
    const auto status = fs::status(path, ec);
    // An absent file is an ordinary answer and gets no log line, unlike a folder of that name or a
    // failed read.
    if (!fs::exists(status)) return std::nullopt;
    if (!fs::is_regular_file(status)) {
        LogError("PrivateStorage: " + name + " is not a file");
        return std::nullopt;
    }
    std::string error;
    auto bytes = ReadWholeFile(path, &error);
    if (!bytes) LogError("PrivateStorage: could not read " + name + ": " + error);
    return bytes;
}

bool PrivateStorage::Delete(const std::string& name) {
    if (!Accept(name, "delete")) return false;
    const fs::path path = UsedFolder() / name;
    std::error_code ec;
    // Looks at the link itself, not its target, so a dangling link can still be deleted and a link
    // to a folder is not taken for a folder.
    const auto status = fs::symlink_status(path, ec);
    if (!fs::exists(status)) return false;
    // On POSIX std::remove also removes an empty folder, so folders must be turned away before it.
    if (fs::is_directory(status)) {
        LogError("PrivateStorage: refused to delete " + name + ", which is a folder");
        return false;
    }
    if (std::remove(path.c_str()) != 0) {
        LogError("PrivateStorage: could not delete " + name + ": " + std::strerror(errno));
        return false;
    }
    Trace::Write("file", {{"action", "delete"}, {"path", name}});
    return true;
}

bool PrivateStorage::KeepAside(const std::string& name, const std::string& why) {
    if (!Accept(name, "keep aside")) return false;
    std::string error;
    if (auto aside = MoveAside(UsedFolder() / name, &error)) {
        LogError("PrivateStorage: " + name + " is damaged (" + why + "); kept it as " + aside->filename().string());
        return true;
    }
    LogError("PrivateStorage: " + name + " is damaged (" + why + ") and could not be kept aside: " + error);
    return false;
}

bool PrivateStorage::Exists(const std::string& name) {
    if (!Accept(name, "look for")) return false;
    std::error_code ec;
    // False for a folder of that name, and for a status that cannot be read.
    return fs::is_regular_file(UsedFolder() / name, ec);
}

std::vector<std::string> PrivateStorage::List() {
    std::vector<std::string> names;
    std::error_code ec;
    // With ec nothing is thrown here: a folder that cannot be opened gives an empty list, and an
    // error part-way ends the loop with the names found so far.
    for (fs::directory_iterator it(UsedFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, which the loop condition tests, so one entry of unknown type is
        // skipped without ending the listing.
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        std::string name = it->path().filename().string();
        if (IsPlainFileName(name)) names.push_back(std::move(name));
    }
    // Directory iteration has no specified order; sorting gives the same list for the same files.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace eng
