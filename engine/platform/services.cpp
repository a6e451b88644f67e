/*
 * Checks what the game asks of the platform before a back end acts on it. Each request is
 * validated first, and a refusal is logged and returns false. What passes goes to a virtual method
 * (Store, Offer or Launch), and a trace record is written only after that method returned true, so
 * a failed request leaves no record here. FileUrl builds the link with which OpenFolder reaches
 * the same Launch as web links.
 */
#include "engine/platform/services.h"

#include <algorithm>
#include <cctype>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/file_io.h"

namespace eng {

namespace {
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
}

bool Gallery::SaveImage(const std::string& album, const std::string& name, std::span<const uint8_t> png,
                        std::string* savedName) {
    std::string why;
    if (!IsPlainFileName(album, &why)) {
        LogError("Gallery: refused the album \"" + PrintableText(album) + "\": " + why);
        return false;
    }
    if (!IsPlainFileName(name, &why)) {
        LogError("Gallery: refused the picture name \"" + PrintableText(name) + "\": " + why);
        return false;
    }
    // The size test has to come first: this form of std::equal reads eight bytes from png.begin()
    // and is given no end to stop at.
    if (png.size() < sizeof kPngSignature || !std::equal(std::begin(kPngSignature), std::end(kPngSignature), png.begin())) {
        LogError("Gallery: refused to save " + album + "/" + name + ": the bytes are not a PNG picture");
        return false;
    }
    // Starts as the requested name, so a back end that does not rename can leave it alone. The
    // caller's *savedName is written only on success.
    std::string used = name;
    if (!Store(album, name, png, used)) return false;
    Trace::Write("gallery", {{"album", album}, {"name", name}, {"file", used}});
    if (savedName) *savedName = used;
    return true;
}

bool ShareSheet::Share(const std::string& filePath, const std::string& subject, const std::string& text,
                       std::string* keptPath) {
    if (filePath.empty()) {
        LogError("ShareSheet: refused to share without a file");
        return false;
    }
    if (!IsValidUtf8(filePath) || !IsValidUtf8(subject) || !IsValidUtf8(text)) {
        LogError("ShareSheet: refused to share \"" + PrintableText(filePath) + "\": its texts are not valid UTF-8");
        return false;
    }
    std::string kept = filePath;
    if (!Offer(filePath, subject, text, kept)) return false;
    Trace::Write("share", {{"file", filePath}, {"subject", subject}, {"text", text}});
    if (keptPath) *keptPath = kept;
    return true;
}

bool LinkOpener::IsOpenableLink(const std::string& url) {
    constexpr std::string_view kScheme = "https://";
    if (url.size() <= kScheme.size()) return false;
    for (size_t i = 0; i < kScheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
    const char first = url[kScheme.size()];
    if (first == '/' || first == '?' || first == '#' || first == '@' || first == ':') return false;
    // Bytes from 0x80 up pass this test, since they may belong to a UTF-8 sequence; IsValidUtf8
    // then judges them.
    const bool plain = std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F;
    });
    return plain && IsValidUtf8(url);
}

bool LinkOpener::Open(const std::string& url) {
    if (!IsOpenableLink(url)) {
        LogError("LinkOpener: refused to open \"" + PrintableText(url) + "\": only https links are opened");
        return false;
    }
    if (!Launch(url)) return false;
    Trace::Write("link", {{"url", url}});
    return true;
}

bool LinkOpener::OpenFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    // With the error code, a path that cannot be examined yields false instead of throwing, and is
    // refused like a missing folder.
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
        LogError("LinkOpener: refused to open \"" + PrintableText(folder.string()) + "\": it is not a folder");
        return false;
    }
    const std::string url = FileUrl(folder);
    if (!Launch(url)) return false;
    Trace::Write("link", {{"url", url}});
    return true;
}

std::string FileUrl(const std::filesystem::path& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec) absolute = path;
    for (const char ch : absolute.lexically_normal().string()) {
        // Unsigned, so that bytes from 0x80 up give table indexes of 0 to 15 below. A space, 0x20,
        // splits into 2 and 0 and becomes %20.
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            url += ch;
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 0xF];
        }
    }
    return url;
}

}  // namespace eng
