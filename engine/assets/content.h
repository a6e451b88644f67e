#pragma once
// Where shipped content is found. A content path is relative and '/'-separated, and names sprites,
// pictures, sounds and prefabs without their extension ("art/washroom1/bg"). It is looked up in a
// list of roots, the first root holding the file winning:
//
//   1. the roots the app sets (`--content-dir`, Content::SetRoots), in the order given;
//   2. the build's content folder, where generated pictures and sounds go: the environment
//      variable WR_CONTENT_DIR when it is set, else the folder the build was configured with
//      (compile definition WR_BUILD_CONTENT_DIR);
//   3. the source tree's `content/` folder (compile definition WR_SOURCE_CONTENT_DIR).
//
// An installed program (`<prefix>/bin/washroom` with `<prefix>/share/washroom/scenes`) looks in
// `<prefix>/share/washroom` in place of 2 and 3.
//
// Paths come from scene files and other outside input, so a path that is empty, absolute,
// contains "..", a backslash, a ':' or a NUL is refused with a log line and never reaches the file
// system.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Content {
public:
    // The app's own roots, looked at before the built-in ones. Cached assets are dropped, since the
    // same path may now mean another file.
    static void SetRoots(std::vector<std::filesystem::path> roots);
    // Every root in lookup order, including built-in ones whose folder does not exist.
    static std::vector<std::filesystem::path> Roots();

    // Whether `path` may be looked up; *why says what is wrong. Logs nothing.
    static bool IsSafePath(std::string_view path, std::string* why = nullptr);
    // The same check, logging one line naming the refused path.
    static bool CheckPath(std::string_view path);

    // The first existing regular file "<root>/<path><extension>", trying every extension in order
    // within a root before the next root. With no extensions the path is taken as it is. A refused
    // path logs a line and finds nothing; a file that simply is not there logs nothing.
    static std::optional<std::filesystem::path> Resolve(std::string_view path,
                                                        const std::vector<std::string_view>& extensions = {});

    // The content paths (without extension) of the files directly in `folder` that end in one of
    // the extensions, over every root, each name once, in natural order (NaturalLess). Hidden files
    // are skipped.
    static std::vector<std::string> List(std::string_view folder, const std::vector<std::string_view>& extensions);

    // The whole file, or nullopt with *error set. Files over 64 MiB are refused, as no content file
    // is anywhere near that and a damaged one should not take the memory.
    static std::optional<std::string> ReadFile(const std::filesystem::path& file, std::string* error = nullptr);

    // Outside text made safe for a log line: control bytes are written as \xNN.
    static std::string Printable(std::string_view text);
};

// Natural order of names: runs of digits compare by their value ("2" before "10", "a9" before
// "a10"), other characters compare without regard to ASCII case. Names equal under those rules
// (such as "a01" and "a1", or "A" and "a") fall back to plain byte order, so the order is total.
bool NaturalLess(std::string_view a, std::string_view b);

}  // namespace eng
