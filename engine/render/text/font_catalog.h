#pragma once
// Finds font files by name. A name such as "Quicksand", "Quicksand Bold" or "DejaVu Sans" matches
// the file whose name without extension is the same once case, spaces, hyphens and underscores
// are set aside ("Quicksand-Bold.ttf", "DejaVuSans.ttf"); a name without a weight also matches the
// file that ends in "Regular". Files added by name win over files found in the folders, and a
// folder listed earlier wins over a later one.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

class FontCatalog {
public:
    explicit FontCatalog(std::vector<std::string> folders);

    // Names a font file, for content that brings its own fonts. A later call with the same name
    // replaces the earlier one. The file is only read when a text first uses it.
    void AddFile(const std::string& name, const std::string& path);
    // The file for that name, or an empty string when there is none.
    std::string Find(std::string_view name);

    // Lower case letters and digits only: "Quicksand-Bold" and "quicksand bold" give "quicksandbold".
    static std::string NormalizeName(std::string_view name);

private:
    void ScanFolders();

    std::vector<std::string> m_folders;
    bool m_scanned = false;
    std::unordered_map<std::string, std::string> m_added;
    std::unordered_map<std::string, std::string> m_found;
};

}  // namespace eng
