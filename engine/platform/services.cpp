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
    if (png.size() < sizeof kPngSignature || !std::equal(std::begin(kPngSignature), std::end(kPngSignature), png.begin())) {
        LogError("Gallery: refused to save " + album + "/" + name + ": the bytes are not a PNG picture");
        return false;
    }
    std::string used = name;
    if (!Store(album, name, png, used)) return false;
    Trace::Write("gallery", {{"album", album}, {"name", name}, {"file", used}});
    if (savedName) *savedName = used;
    return true;
}

bool ShareSheet::Share(const std::string& filePath, const std::string& subject, const std::string& text) {
    if (filePath.empty()) {
        LogError("ShareSheet: refused to share without a file");
        return false;
    }
    if (!IsValidUtf8(filePath) || !IsValidUtf8(subject) || !IsValidUtf8(text)) {
        LogError("ShareSheet: refused to share \"" + PrintableText(filePath) + "\": its texts are not valid UTF-8");
        return false;
    }
    if (!Offer(filePath, subject, text)) return false;
    Trace::Write("share", {{"file", filePath}, {"subject", subject}, {"text", text}});
    return true;
}

bool LinkOpener::IsOpenableLink(const std::string& url) {
    constexpr std::string_view kScheme = "https://";
    if (url.size() <= kScheme.size()) return false;
    for (size_t i = 0; i < kScheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
    const char first = url[kScheme.size()];
    if (first == '/' || first == '?' || first == '#' || first == '@' || first == ':') return false;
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

}  // namespace eng
