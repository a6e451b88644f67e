/*
 * Finds the path of a font file from a loosely spelled name. Both maps are keyed by normalized
 * names, and Find normalizes its argument the same way. Added names are tried first; the first
 * name they lack starts the one scan of the folders, so font files installed after that scan are
 * not seen.
 */
#include "engine/render/text/font_catalog.h"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace eng {

namespace {

// The search of the system font folders stops after this many entries, so a machine with a huge
// font collection does not stall the first text.
constexpr int kMaxScannedEntries = 20000;
// Entries directly in a folder have depth 0, so files up to four subfolders down are still found.
constexpr int kMaxScanDepth = 4;

bool IsFontFile(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    // The cast matters because std::tolower is undefined for negative char values.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".ttf" || ext == ".otf";
}

}  // namespace

FontCatalog::FontCatalog(std::vector<std::string> folders) : m_folders(std::move(folders)) {}

std::string FontCatalog::NormalizeName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u)) out.push_back(static_cast<char>(std::tolower(u)));
    }
    return out;
}

void FontCatalog::AddFile(const std::string& name, const std::string& path) {
    m_added[NormalizeName(name)] = path;
}

void FontCatalog::ScanFolders() {
    // Set before the walk, so folders that are missing or unreadable are not tried again.
    m_scanned = true;
    namespace fs = std::filesystem;
    // Counted across all folders, so a large early folder can use up the allowance of later ones.
    int entries = 0;
    for (const std::string& folder : m_folders) {
        std::error_code ec;
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
        if (ec) continue;
        for (fs::recursive_directory_iterator end; it != end && entries < kMaxScannedEntries; it.increment(ec)) {
            if (ec) break;
            ++entries;
            if (it.depth() >= kMaxScanDepth) it.disable_recursion_pending();
            // A code of its own, so an unreadable file is skipped without ending the walk.
            std::error_code fileEc;
            if (!it->is_regular_file(fileEc) || !IsFontFile(it->path())) continue;
            // emplace keeps the first file found under a name, so earlier folders win.
            m_found.emplace(NormalizeName(it->path().stem().string()), it->path().string());
        }
    }
}

std::string FontCatalog::Find(std::string_view name) {
    const std::string key = NormalizeName(name);
    if (key.empty()) return {};
    // "Quicksand" tries "quicksand", then "quicksandregular".
    for (const std::string& k : {key, key + "regular"}) {
        if (auto it = m_added.find(k); it != m_added.end()) return it->second;
    }
    if (!m_scanned) ScanFolders();
    for (const std::string& k : {key, key + "regular"}) {
        if (auto it = m_found.find(k); it != m_found.end()) return it->second;
    }
    return {};
}

}  // namespace eng
