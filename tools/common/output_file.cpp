/*
 * Reads content sources whole and writes tool output through a temporary sibling that is renamed
 * into place. Failures come back as the return value, and the message is stored only if the caller
 * passed an error pointer.
 */
#include "tools/common/output_file.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace tools {

namespace fs = std::filesystem;

namespace {
// 16 * 1,048,576 = 16,777,216 bytes; a file of exactly this size still passes. The message in
// ReadSourceFile spells the limit out by hand, so change both together.
constexpr std::uintmax_t kMaxSourceBytes = 16u << 20;
}

std::optional<std::string> ReadSourceFile(const fs::path& path, std::string* error) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec) {
        if (error) *error = path.string() + ": cannot read: " + ec.message();
        return std::nullopt;
    }
    if (size > kMaxSourceBytes) {
        if (error) *error = path.string() + ": larger than a content source can be (16 MiB)";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path.string() + ": cannot open";
        return std::nullopt;
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool WriteFileIfChanged(const fs::path& path, std::string_view bytes, std::string* error) {
    std::error_code ec;
    if (fs::exists(path, ec)) {
        std::ifstream in(path, std::ios::binary);
        std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that failed to open also reads as empty, so without this check it would count as
        // equal to empty output.
        if (in.good() || in.eof())
            if (old == bytes) return true;
    }
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    fs::path tmp = path;
    tmp += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so a full disk shows in the stream state tested next.
        out.close();
        if (!out) {
            if (error) *error = path.string() + ": cannot write";
            fs::remove(tmp, ec);
            return false;
        }
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        if (error) *error = path.string() + ": cannot write: " + ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace tools
