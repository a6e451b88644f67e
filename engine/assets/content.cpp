/*
 * Turns content paths into files by trying each root in turn, and reads, lists and orders what is
 * found there. Lookups by path and by folder both go through the path check first, then ask for
 * the list of roots, which is put together afresh on each call from the app's roots and the
 * built-in ones. Reading takes a file already resolved and does no path check of its own. Listing
 * merges the roots into one set of names and sorts it with the natural order at the end.
 */
#include "engine/assets/content.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <system_error>

#include "engine/core/asset.h"
#include "engine/core/log.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kMaxContentFileBytes = std::uintmax_t{64} * 1024 * 1024;

// Made on first use, so it is ready even for a caller that runs during static initialization.
std::vector<fs::path>& AppRoots() {
    static std::vector<fs::path> roots;
    return roots;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// An installed program keeps its content in <prefix>/share/washroom beside <prefix>/bin. When that
// folder is there, it takes the place of the build's and the source tree's folders, so a program
// installed from a build never reads that build tree, wherever it is started from.
const std::optional<fs::path>& InstalledRoot() {
    // Worked out once per process from the real path of the running program: /opt/x/bin/washroom
    // gives /opt/x/share/washroom, which counts only if it has a "scenes" folder. A folder that
    // appears later is not noticed.
    static const std::optional<fs::path> root = []() -> std::optional<fs::path> {
        std::error_code ec;
        fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        if (ec || exe.empty()) return std::nullopt;
        fs::path share = exe.parent_path().parent_path() / "share" / "washroom";
        if (fs::is_directory(share / "scenes", ec)) return share;
        return std::nullopt;
    }();
    return root;
}

}  // namespace

void Content::SetRoots(std::vector<fs::path> roots) {
    AppRoots() = std::move(roots);
    Assets::ClearCache();
}

std::vector<fs::path> Content::Roots() {
    std::vector<fs::path> out = AppRoots();
    if (const auto& installed = InstalledRoot()) {
        out.push_back(*installed);
        return out;
    }
    const char* env = std::getenv("WR_CONTENT_DIR");
    // A variable that is set but empty counts as unset.
    if (env && *env) {
        out.emplace_back(env);
    } else {
#ifdef WR_BUILD_CONTENT_DIR
        out.emplace_back(WR_BUILD_CONTENT_DIR);
#endif
    }
#ifdef WR_SOURCE_CONTENT_DIR
    out.emplace_back(WR_SOURCE_CONTENT_DIR);
#endif
    return out;
}

bool Content::IsSafePath(std::string_view path, std::string* why) {
    auto refuse = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (path.empty()) return refuse("it is empty");
    if (path.find('\0') != std::string_view::npos) return refuse("it contains a NUL byte");
    if (path.find('\\') != std::string_view::npos) return refuse("it contains a backslash");
    if (path.find(':') != std::string_view::npos) return refuse("it contains a ':'");
    if (path.front() == '/') return refuse("it is absolute");
    // Refuses two dots in a row anywhere, so "a..b" is turned down as well as "a/../b".
    if (path.find("..") != std::string_view::npos) return refuse("it contains \"..\"");
    return true;
}

bool Content::CheckPath(std::string_view path) {
    std::string why;
    if (IsSafePath(path, &why)) return true;
    LogError("Content path \"" + Printable(path) + "\" refused: " + why);
    return false;
}

std::optional<fs::path> Content::Resolve(std::string_view path, const std::vector<std::string_view>& extensions) {
    if (!CheckPath(path)) return std::nullopt;
    static const std::vector<std::string_view> kAsIs = {""};
    const auto& exts = extensions.empty() ? kAsIs : extensions;
    for (const fs::path& root : Roots()) {
        for (std::string_view ext : exts) {
            // Joining an absolute path would replace the root altogether, so the path check has to
            // come before this.
            fs::path candidate = root / (std::string(path) + std::string(ext));
            std::error_code ec;
            // With an error code, a candidate that cannot be examined counts as absent instead of
            // throwing.
            if (fs::is_regular_file(candidate, ec)) return candidate;
        }
    }
    return std::nullopt;
}

std::vector<std::string> Content::List(std::string_view folder, const std::vector<std::string_view>& extensions) {
    std::vector<std::string> out;
    if (!CheckPath(folder)) return out;
    std::string prefix(folder);
    while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
    std::set<std::string> seen;
    for (const fs::path& root : Roots()) {
        std::error_code ec;
        // A root without this folder sets ec, which skips the loop and moves on to the next root.
        fs::directory_iterator it(root / prefix, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            std::error_code fileEc;
            if (!it->is_regular_file(fileEc)) continue;
            std::string file = it->path().filename().string();
            if (file.empty() || file.front() == '.') continue;
            for (std::string_view ext : extensions) {
                if (!EndsWith(file, ext) || file.size() == ext.size()) continue;
                std::string stem = file.substr(0, file.size() - ext.size());
                // A name that could not be asked for by path is left out rather than half-usable.
                if (IsSafePath(stem) && stem.find('/') == std::string::npos && seen.insert(stem).second)
                    out.push_back(stem);
                // The first extension that fits settles the file. "step.wav" and "step.ogg" share
                // the stem "step", which is listed once.
                break;
            }
        }
    }
    // Sorting waits until all roots are read, so their names mix in one order instead of following
    // each other root by root.
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
    for (auto& name : out) name = prefix + "/" + name;
    return out;
}

std::optional<std::string> Content::ReadFile(const fs::path& file, std::string* error) {
    auto fail = [error](std::string why) -> std::optional<std::string> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return fail("not found");
    std::uintmax_t size = fs::file_size(file, ec);
    if (ec) return fail("cannot read its size: " + ec.message());
    // Checked before the buffer is allocated, since the size decides how much memory is taken.
    if (size > kMaxContentFileBytes) return fail("too large (" + std::to_string(size) + " bytes)");
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot be opened");
    std::string text(static_cast<size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    // A file that shrank after its size was taken would leave NUL bytes at the end of the text, so
    // a short read fails.
    if (in.gcount() != static_cast<std::streamsize>(size)) return fail("could not be read whole");
    return text;
}

std::string Content::Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Plain char may be signed; without the cast, UTF-8 bytes from 0x80 up could be negative
        // and get escaped as control bytes.
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

// Walks both names together, taking a run of digits as one step and other characters singly.
// Digits are never converted to an integer, so a long run cannot overflow. For "a007" and "a10"
// the zeros are skipped, leaving "7" and "10", and the shorter run comes first.
bool NaturalLess(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            size_t ai = i, bj = j;
            while (ai < a.size() && a[ai] == '0') ++ai;
            while (bj < b.size() && b[bj] == '0') ++bj;
            size_t ae = ai, be = bj;
            while (ae < a.size() && IsDigit(a[ae])) ++ae;
            while (be < b.size() && IsDigit(b[be])) ++be;
            // Without leading zeros, a longer run of digits is the larger number.
            if (ae - ai != be - bj) return ae - ai < be - bj;
            // The runs are equally long here, so comparing them as text gives their numeric order:
            // "12" before "19".
            int c = a.substr(ai, ae - ai).compare(b.substr(bj, be - bj));
            if (c != 0) return c < 0;
            i = ae;
            j = be;
            continue;
        }
        char ca = Lower(a[i]), cb = Lower(b[j]);
        if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
        ++i;
        ++j;
    }
    // When just one name is used up, it comes first: "bg" before "bg2".
    if ((i < a.size()) != (j < b.size())) return i >= a.size();
    // Identical names give false both ways, as std::sort requires of its comparison.
    return a < b;
}

}  // namespace eng
