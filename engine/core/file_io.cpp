/*
 * Writes, publishes, reads and cleans up whole files through POSIX calls, and checks names and
 * text that come from outside. New content goes to a uniquely named hidden file first and is
 * flushed; only then does a rename or hard link give it its final name. The hidden name carries
 * the writer's process id, which the cleanup reads back to tell leftovers from files still being
 * written. Errors travel as text through an optional pointer, so errno is copied before any later
 * call can change it.
 */
#include "engine/core/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace eng {

namespace {

// WriteTemporaryFile builds names around this mark and TemporaryFileWriter takes them apart again,
// so the mark and the order of id, dash and counter have to change in both together.
constexpr std::string_view kTemporaryMark = ".partial-";
// Leaves room for the dot, the mark, the id and the counter under the 255-byte name limit common
// on POSIX filesystems. The refusal text in IsPlainFileName spells the number out, so change both.
constexpr size_t kMaxNameBytes = 200;

// A null pointer means the caller does not want the text, so callers can hand on their own pointer
// unchecked.
void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

std::string SystemError(std::string_view what, const std::filesystem::path& path, int code) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(code);
}

// Makes a rename inside the folder survive a power cut; a failure here only weakens that promise,
// so it is not reported.
void SyncFolder(const std::filesystem::path& folder) {
    // The parent path of a bare file name is empty, which open would reject; "." names the same
    // folder.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Length of the UTF-8 sequence starting at text[i], or 0 when it is not valid there.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
    // Plain char may be signed, and then bytes from 0x80 up would compare as negative numbers.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    size_t length;
    uint32_t code;
    // The high bits of the lead byte give the length and its low bits start the code point. For E2
    // 82 AC the length is 3 and code goes from 0x2 to 0x82 to 0x20AC.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    // Has to come before the loop, which would otherwise read past the end of a sequence that was
    // cut short.
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and values past U+10FFFF are not UTF-8.
    static constexpr uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    // kSmallest is indexed by length: C0 AF decodes to 0x2F, below the 0x80 that needs two bytes,
    // so it is refused.
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::optional<std::filesystem::path> WriteTemporaryFile(const std::filesystem::path& folder, std::string_view finalName,
                                                        std::span<const uint8_t> bytes, std::string* error) {
    // Atomic, so threads writing at the same time get different names.
    static std::atomic<unsigned> counter{0};
    // This process never gives a name twice, but an earlier process that had the same id (ids are
    // reused) may have been killed while it wrote and left one of them; such a name is passed over.
    constexpr int kTakenNamesPassedOver = 100;
    std::filesystem::path temp;
    std::FILE* file = nullptr;
    // Up to 101 names are tried: the first 100 taken ones are passed over, and the next one ends
    // in an error. Any error other than EEXIST ends the loop at once.
    for (int tries = 0; !file; ++tries) {
        temp = folder / ("." + std::string(finalName) + std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" +
                         std::to_string(++counter));
        // The x mode makes fopen fail with EEXIST rather than truncate a file that is already
        // there.
        file = std::fopen(temp.c_str(), "wbx");
        if (!file && (errno != EEXIST || tries == kTakenNamesPassedOver)) {
            SetError(error, SystemError("cannot create", temp, errno));
            return std::nullopt;
        }
    }
    // An empty span may have a null data pointer, so fwrite is skipped for it; the result is still
    // a real, empty file.
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    int code = ok ? 0 : errno;
    // fflush has to come first: fsync only covers what has left the stdio buffer.
    if (ok && (std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0)) {
        ok = false;
        code = errno;
    }
    // fclose stands first in the condition so that the file is closed on every path, while the
    // code of an earlier failure is kept.
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        SetError(error, SystemError("cannot write", temp, code));
        ::unlink(temp.c_str());
        return std::nullopt;
    }
    return temp;
}

// The temporary file shares the target's folder because rename cannot cross filesystems.
bool WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string* error) {
    const std::filesystem::path folder = path.parent_path();
    auto temp = WriteTemporaryFile(folder, path.filename().string(), bytes, error);
    if (!temp) return false;
    if (::rename(temp->c_str(), path.c_str()) != 0) {
        SetError(error, SystemError("cannot rename a file to", path, errno));
        ::unlink(temp->c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}

PublishResult PublishFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error) {
    // A hard link fails when the name exists, so no check-then-rename race can replace a file.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        SyncFolder(to.parent_path());
        return PublishResult::Published;
    }
    // Taken before symlink_status and rename below, which may set errno themselves.
    const int code = errno;
    if (code == EEXIST) return PublishResult::NameTaken;
    // These codes mean that a link cannot be made here, or that the file has too many already, so
    // the rename below is tried. Other codes are real failures.
    if (code != EPERM && code != ENOTSUP && code != EOPNOTSUPP && code != EMLINK) {
        SetError(error, SystemError("cannot name a file", to, code));
        return PublishResult::Failed;
    }
    // Some filesystems (FAT on removable storage) have no hard links; check, then rename.
    std::error_code ec;
    // symlink_status does not follow links, so a symbolic link whose target is missing still
    // counts as a taken name.
    if (std::filesystem::exists(std::filesystem::symlink_status(to, ec))) return PublishResult::NameTaken;
    if (::rename(from.c_str(), to.c_str()) != 0) {
        SetError(error, SystemError("cannot rename a file to", to, errno));
        return PublishResult::Failed;
    }
    SyncFolder(to.parent_path());
    return PublishResult::Published;
}

// PublishFile does the test for a free name, so there is no separate search. With
// "a.sav.damaged-1" and "a.sav.damaged-2" present, "a.sav" becomes "a.sav.damaged-3".
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path, std::string* error) {
    for (int n = 1; n <= 1000; ++n) {
        std::filesystem::path aside = path;
        aside += ".damaged-" + std::to_string(n);
        switch (PublishFile(path, aside, error)) {
        case PublishResult::Published:
            return aside;
        case PublishResult::NameTaken:
            continue;
        case PublishResult::Failed:
            return std::nullopt;
        }
    }
    // NameTaken sets no error text, so it is set here once the numbers run out.
    SetError(error, "every name to keep it aside is taken");
    return std::nullopt;
}

// Reads chunks until nothing more comes, so the size need not be known beforehand. An empty file
// gives an empty vector, not nullopt.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        SetError(error, errno == ENOENT ? std::string("not found") : SystemError("cannot open", path, errno));
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[16 * 1024];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    // fread returns 0 both at the end and on an error; only ferror tells them apart, and it has to
    // be asked before fclose.
    const bool failed = std::ferror(file) != 0;
    const int code = errno;
    std::fclose(file);
    if (failed) {
        SetError(error, SystemError("cannot read", path, code));
        return std::nullopt;
    }
    return bytes;
}

// Looser than TemporaryFileWriter: ".a.partial-x" counts as temporary here although no process id
// can be read from it.
bool IsTemporaryFileName(std::string_view name) {
    return name.size() > 1 && name[0] == '.' && name.find(kTemporaryMark) != std::string_view::npos;
}

// Searches for the last mark, since the final name may contain one itself. From
// ".map.dat.partial-4121-7" the rest is "4121-7", the dash is at 4 and the result is 4121.
std::optional<long> TemporaryFileWriter(std::string_view name) {
    if (!IsTemporaryFileName(name)) return std::nullopt;
    // The writer's process id follows the mark: ".<final name>.partial-<pid>-<n>".
    const std::string_view rest = name.substr(name.rfind(kTemporaryMark) + kTemporaryMark.size());
    const size_t dash = rest.find('-');
    // At most nine digits are accepted, so the sum below cannot overflow and the id still fits
    // when it is cast to pid_t.
    if (dash == 0 || dash == std::string_view::npos || dash > 9) return std::nullopt;
    long pid = 0;
    for (size_t i = 0; i < dash; ++i) {
        if (rest[i] < '0' || rest[i] > '9') return std::nullopt;
        pid = pid * 10 + (rest[i] - '0');
    }
    // Zero must not get through: kill with id 0 addresses the caller's whole process group, not
    // one process.
    if (pid <= 0) return std::nullopt;
    return pid;
}

bool TemporaryFileWriterRuns(long pid) {
    // Signal 0 delivers nothing and only checks that the process exists. ESRCH is the one answer
    // that means it does not; EPERM, for one, means it runs under another user.
    return static_cast<pid_t>(pid) == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

int RemoveStaleTemporaryFiles(const std::filesystem::path& folder) {
    int removed = 0;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    // A folder that cannot be opened sets ec, so the loop never starts and the result is 0; an
    // error while advancing ends it with the count so far.
    for (; !ec && it != end; it.increment(ec)) {
        const std::optional<long> pid = TemporaryFileWriter(it->path().filename().string());
        if (!pid) continue;
        // A writer that still runs (or that this user may not signal) keeps its file.
        if (TemporaryFileWriterRuns(*pid)) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

// *why is written only on a refusal, with the reason of the first check that fails.
bool IsPlainFileName(std::string_view name, std::string* why) {
    auto refuse = [why](const char* reason) {
        SetError(why, reason);
        return false;
    };
    if (name.empty()) return refuse("the name is empty");
    if (name.find('\0') != std::string_view::npos) return refuse("the name contains a NUL character");
    // The backslash is an ordinary character in POSIX names but separates folders on Windows, so
    // both are refused.
    if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
        return refuse("the name contains a path separator");
    // Refuses "..." and "..a" as well as "..", while a name with a single leading dot, such as
    // ".config", passes.
    if (name == "." || name.starts_with("..")) return refuse("the name starts with a dot that names a folder");
    if (name.size() > kMaxNameBytes) return refuse("the name is longer than 200 bytes");
    if (!IsValidUtf8(name)) return refuse("the name is not valid UTF-8");
    // Otherwise RemoveStaleTemporaryFiles could delete a file that was given such a name on
    // purpose.
    if (IsTemporaryFileName(name)) return refuse("the name is reserved for temporary files");
    return true;
}

bool IsValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const size_t length = Utf8SequenceLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string PrintableText(std::string_view text, size_t limit) {
    std::string out;
    out.reserve(std::min(text.size(), limit));
    for (size_t i = 0; i < text.size();) {
        // The limit counts output bytes and is tested between pieces, so a piece of up to four
        // bytes may pass it by three. With limit 2, a, newline, b gives "a\x0A... (3 bytes in
        // all)".
        if (out.size() >= limit) {
            out += "... (" + std::to_string(text.size()) + " bytes in all)";
            break;
        }
        const size_t length = Utf8SequenceLength(text, i);
        const auto lead = static_cast<unsigned char>(text[i]);
        // Only one byte is escaped before decoding resumes, so a broken sequence does not swallow
        // valid text after it.
        if (length == 0 || lead < 0x20 || lead == 0x7F) {
            // Backslash, x, two digits and the closing NUL.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", lead);
            out += hex;
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

TemporaryFolder::TemporaryFolder(const std::string& prefix) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) return;
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the X characters in place, so pattern holds the real path afterwards. On
    // failure m_path stays empty, and the destructor then removes nothing.
    if (::mkdtemp(pattern.data())) m_path = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
}

}  // namespace eng
