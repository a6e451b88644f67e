/*
 * Puts pictures into album folders under a root that is looked up on each call. Store writes the
 * bytes once to a temporary file in the album, then tries to publish that file under one numbered
 * name after another until one is free. Replace checks both names itself and writes atomically to
 * the exact name given. Both make the album folder first and log a line when they fail.
 */
#include "engine/platform/folder_gallery.h"

#include <unistd.h>

#include "engine/core/log.h"
#include "engine/platform/data_dirs.h"
#include "engine/core/file_io.h"

namespace eng {

namespace fs = std::filesystem;

namespace {
constexpr int kMaxNumberedNames = 10000;
}

// The number goes before the last extension only: "a.b.png" with n of 3 gives "a.b (3).png".
std::string NumberedFileName(const std::string& name, int n) {
    if (n <= 1) return name;
    const fs::path p(name);
    return p.stem().string() + " (" + std::to_string(n) + ")" + p.extension().string();
}

fs::path FolderGallery::Root() const { return m_root ? *m_root : DataDirs::gallery(); }

std::optional<fs::path> FolderGallery::Replace(const std::string& album, const std::string& name,
                                               std::span<const uint8_t> png) {
    std::string why;
    // Both strings become parts of the path, so they are checked before any folder is made. The ||
    // stops at the first refusal, so `why` belongs to that one.
    if (!IsPlainFileName(album, &why) || !IsPlainFileName(name, &why)) {
        LogError("Gallery: refused to keep \"" + PrintableText(album + "/" + name) + "\": " + why);
        return std::nullopt;
    }
    const fs::path folder = Root() / album;
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::string error;
    // When the folder cannot be made the write is skipped and `error` stays empty, which is why
    // the message takes its text from ec first.
    if (ec || !WriteFileAtomic(folder / name, png, &error)) {
        LogError("Gallery: cannot keep " + album + "/" + name + ": " + (ec ? ec.message() : error));
        return std::nullopt;
    }
    return folder / name;
}

bool FolderGallery::Store(const std::string& album, const std::string& name, std::span<const uint8_t> png,
                          std::string& savedName) {
    const fs::path folder = Root() / album;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        LogError("Gallery: cannot make the album folder " + folder.string() + ": " + ec.message());
        return false;
    }
    // A save killed between writing its picture and naming it leaves the temporary file; those of
    // writers that no longer run go before the next save.
    RemoveStaleTemporaryFiles(folder);
    std::string error;
    auto temp = WriteTemporaryFile(folder, name, png, &error);
    if (!temp) {
        LogError("Gallery: cannot save " + album + "/" + name + ": " + error);
        return false;
    }
    // A taken "cat.png" leads to "cat (2).png", then "cat (3).png", up to "cat (10000).png".
    for (int n = 1; n <= kMaxNumberedNames; ++n) {
        const std::string candidate = NumberedFileName(name, n);
        switch (PublishFile(*temp, folder / candidate, &error)) {
        case PublishResult::Published:
            savedName = candidate;
            return true;
        case PublishResult::NameTaken:
            // This continues the for loop, not the switch: the same temporary file is offered
            // under the next number.
            continue;
        case PublishResult::Failed:
            LogError("Gallery: cannot save " + album + "/" + candidate + ": " + error);
            ::unlink(temp->c_str());
            return false;
        }
    }
    LogError("Gallery: cannot save " + album + "/" + name + ": every numbered name up to " +
             std::to_string(kMaxNumberedNames) + " is taken");
    ::unlink(temp->c_str());
    return false;
}

}  // namespace eng
