/*
 * Gives the content tests their surroundings: where content lies, an engine run with chosen roots,
 * throwaway folders, and readers for text and 16-bit WAV files. ContentRun and TempFolder do their
 * work in constructor and destructor, so their scope decides how long roots and files exist. A
 * test that writes its own content makes the TempFolder first and the ContentRun after it, so the
 * roots are cleared before the folder is deleted.
 */
#include "tests/content/content_test_support.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>

#include "engine/app/app.h"
#include "engine/assets/content.h"
#include "engine/core/frame_loop.h"

namespace content_test {

namespace fs = std::filesystem;

fs::path SourceContent() { return fs::path(WR_SOURCE_DIR) / "content"; }

fs::path BuildContent() {
    // An unset and an empty variable both fall back to the build folder.
    if (const char* dir = std::getenv("WR_CONTENT_DIR"); dir && *dir) return dir;
    return fs::path(WR_BINARY_DIR) / "content";
}

std::vector<fs::path> FilesUnder(const fs::path& root, const std::string& suffix) {
    std::vector<fs::path> out;
    std::error_code ec;
    // A folder that is not there gives an empty list, so callers may ask for folders that only
    // some roots have.
    if (!fs::is_directory(root, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Hidden files are editors' and tools' own, never content.
        if (name.starts_with(".")) continue;
        if (it->is_regular_file(ec) && name.size() > suffix.size() && name.ends_with(suffix)) out.push_back(it->path());
    }
    // Directory order is unspecified; sorting makes results the same from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

std::string ContentPath(const fs::path& root, const fs::path& file, const std::string& suffix) {
    // Forward slashes on every platform: root/prefabs/Kit.json becomes "prefabs/Kit" once the
    // suffix is cut.
    std::string rel = file.lexically_relative(root).generic_string();
    if (rel.ends_with(suffix)) rel.resize(rel.size() - suffix.size());
    return rel;
}

ContentRun::ContentRun(std::vector<fs::path> roots) {
    eng::InstallRuntimeModules();
    eng::Content::SetRoots(std::move(roots));
    eng::FrameLoop::StartRun(1);
}

ContentRun::~ContentRun() {
    // Ends the run while the roots are still set, the reverse of the constructor's order.
    eng::FrameLoop::EndRun();
    eng::Content::SetRoots({});
}

TempFolder::TempFolder() {
    static std::atomic<int> counter{0};
    // The process id keeps parallel test processes apart, and the counter keeps folders within one
    // process apart.
    m_path = fs::temp_directory_path() / ("wr_content_" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1)));
    // Process ids are reused, so an earlier run may have left a folder of this name.
    fs::remove_all(m_path);
    fs::create_directories(m_path);
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(m_path, ec);
}

void TempFolder::Write(const std::string& relative, const std::string& text) const {
    fs::path p = m_path / relative;
    fs::create_directories(p.parent_path());
    // The unnamed stream closes at the end of the statement, so the text is in the file before
    // Write returns.
    std::ofstream(p, std::ios::binary) << text;
}

double Wav16::PeakDb() const {
    int peak = 0;
    // Widened to int first, because the magnitude of -32768 does not fit in 16 bits.
    for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    if (peak == 0) return -std::numeric_limits<double>::infinity();
    // Full scale 32767 gives 0 dB and 16384 about -6 dB.
    return 20.0 * std::log10(peak / 32767.0);
}

std::optional<Wav16> ReadWav16(const std::vector<uint8_t>& b, std::string* error) {
    auto fail = [error](const std::string& why) -> std::optional<Wav16> {
        if (error) *error = why;
        return std::nullopt;
    };
    // WAV numbers are little-endian. The top byte is widened to unsigned so that shifting it
    // cannot run into a sign bit.
    auto u32 = [&b](size_t at) { return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24); };
    auto u16 = [&b](size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); };
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" || std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
        return fail("not a RIFF WAVE file");
    Wav16 w;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        std::string id(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + 4));
        size_t size = u32(at + 4);
        size_t body = at + 8;
        // Has to come before any read of the body, since u16 and u32 do not check bounds.
        if (body + size > b.size()) return fail("chunk " + id + " runs past the end of the file");
        if (id == "fmt ") {
            if (size < 16) return fail("short fmt chunk");
            if (u16(body) != 1) return fail("not PCM");
            w.channels = u16(body + 2);
            w.rate = static_cast<int>(u32(body + 4));
            if (u16(body + 14) != 16) return fail("not 16 bits per sample");
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return fail("data before fmt");
            // Two bytes make a sample, and the channels stay interleaved as in the file.
            w.samples.resize(size / 2);
            for (size_t i = 0; i < w.samples.size(); ++i) w.samples[i] = static_cast<int16_t>(u16(body + 2 * i));
            return w;
        }
        // Chunks start on even offsets, so a body of 5 bytes takes up 6.
        at = body + size + (size & 1);
    }
    return fail("no data chunk");
}

std::optional<Wav16> ReadWav16File(const fs::path& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open";
        return std::nullopt;
    }
    // The extra brackets around the first argument keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReadWav16(bytes, error);
}

std::optional<std::string> ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (auto& l : lines) s += "  " + l + "\n";
    return s;
}

}  // namespace content_test
