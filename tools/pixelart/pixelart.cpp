/*
 * Turns the text of a colour-by-number picture into RGBA pixels, and those pixels into PNG bytes.
 * ParsePixelArt reads the colour lines into a table first, gathers the rows after them, and looks
 * up pixels only once the whole text has been read. Nothing is shared between calls: the PixelArt
 * it returns is what EncodePixelArtPng takes. Failures come back as nullopt or an empty string,
 * with the reason in the caller's error string if one was given.
 */
#include "tools/pixelart/pixelart.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace tools {

namespace {

// Also drops '\r', so files with CRLF line ends parse alike. The result is a view into the
// caller's text, not a copy.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Rounds to the nearest tenth and back, and accepts only a channel that survives unchanged. 26
// gives tenth 1, and 25.5 rounds up to 26, so it passes; 25 also gives tenth 1 but comes back as
// 26, so it fails.
bool IsOnTenths(int channel) {
    const long tenth = std::lround(channel * 10 / 255.0);
    return channel == std::lround(tenth * 25.5);
}

std::optional<PixelArt> ParsePixelArt(std::string_view text, const std::string& file, std::string* error) {
    auto fail = [&](int line, const std::string& what) -> std::optional<PixelArt> {
        if (error) *error = file + ":" + std::to_string(line) + ": " + what;
        return std::nullopt;
    };
    std::map<char, std::array<uint8_t, 4>> colours;
    std::vector<std::string_view> rows;
    std::vector<int> rowLines;
    bool inPixels = false;
    int lineNo = 0;
    size_t pos = 0;
    // The bound is <= so that empty text still makes one pass and the errors below have a line
    // number to name.
    while (pos <= text.size()) {
        const size_t end = std::min(text.find('\n', pos), text.size());
        const std::string_view line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        ++lineNo;
        // This test comes before the inPixels one, so blank lines and lines starting with '#' are
        // skipped among the rows too. A row therefore cannot begin with '#'.
        if (line.empty() || line.front() == '#') {
            if (end == text.size()) break;
            continue;
        }
        if (inPixels) {
            rows.push_back(line);
            rowLines.push_back(lineNo);
        } else if (line == "pixels") {
            inPixels = true;
        } else {
            const auto words = Words(line);
            if (words.size() != 3 || words[0] != "colour")
                return fail(lineNo, "expected \"colour KEY #RRGGBB\", \"colour KEY none\" or \"pixels\"");
            if (words[1].size() != 1) return fail(lineNo, "a colour's key is one character");
            const char key = words[1][0];
            if (colours.contains(key)) return fail(lineNo, std::string("the key ") + key + " is given twice");
            // A clear pixel is stored as all zeros and skips the tenths check.
            if (words[2] == "none") {
                colours[key] = {0, 0, 0, 0};
            } else {
                const std::string_view hex = words[2];
                std::array<uint8_t, 4> c{0, 0, 0, 255};
                // The length is tested first because the loop indexes up to hex[6]; a wrong length
                // leaves ok false and the loop never runs.
                bool ok = hex.size() == 7 && hex[0] == '#';
                for (int k = 0; ok && k < 3; ++k) {
                    const int hi = HexDigit(hex[1 + 2 * k]), lo = HexDigit(hex[2 + 2 * k]);
                    ok = hi >= 0 && lo >= 0;
                    if (ok) c[static_cast<size_t>(k)] = static_cast<uint8_t>(hi * 16 + lo);
                }
                if (!ok) return fail(lineNo, "\"" + std::string(hex) + "\" is not a colour #RRGGBB");
                for (int k = 0; k < 3; ++k)
                    if (!IsOnTenths(c[static_cast<size_t>(k)]))
                        return fail(lineNo, "\"" + std::string(hex) +
                                                "\" is not on tenths (each channel one of 00 1A 33 4D 66 80 99 B3 CC E6 FF)");
                colours[key] = c;
            }
        }
        if (end == text.size()) break;
    }
    if (!inPixels) return fail(lineNo, "no \"pixels\" line, so there is no picture");
    if (rows.empty()) return fail(lineNo, "the picture has no rows");
    PixelArt art;
    art.width = static_cast<int>(rows.front().size());
    art.height = static_cast<int>(rows.size());
    // Checked before the pixels are reserved. Both sides are at least 1 here, since blank lines
    // never become rows.
    if (art.width > kMaxPixelArtSide || art.height > kMaxPixelArtSide)
        return fail(rowLines.front(), "the picture is " + std::to_string(art.width) + " x " + std::to_string(art.height) +
                                          "; its sides may be at most " + std::to_string(kMaxPixelArtSide));
    art.rgba.reserve(static_cast<size_t>(art.width) * art.height * 4);
    for (size_t r = 0; r < rows.size(); ++r) {
        // The first row sets the width; rowLines lets the message name the source line, which
        // differs from the row index.
        if (static_cast<int>(rows[r].size()) != art.width)
            return fail(rowLines[r], "this row has " + std::to_string(rows[r].size()) + " pixels; the first has " +
                                         std::to_string(art.width));
        for (char key : rows[r]) {
            auto it = colours.find(key);
            if (it == colours.end()) return fail(rowLines[r], std::string("no colour has the key ") + key);
            art.rgba.insert(art.rgba.end(), it->second.begin(), it->second.end());
        }
    }
    return art;
}

std::string EncodePixelArtPng(const PixelArt& art, std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(art.width);
    image.height = static_cast<png_uint_32>(art.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer, libpng only works out the size needed. The zero stride means rows are
    // tightly packed, as ParsePixelArt builds them.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, art.rgba.data(), 0, nullptr)) {
        if (error) *error = image.message;
        return {};
    }
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, art.rgba.data(), 0, nullptr)) {
        if (error) *error = image.message;
        return {};
    }
    // The second call sets size to the bytes it wrote, so the string is cut to that.
    bytes.resize(size);
    return bytes;
}

}  // namespace tools
