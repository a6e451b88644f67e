/*
 * Decodes UTF-8 in a single forward pass: the lead byte fixes the length and the payload bits, and
 * continuation bytes then add six bits each.
 */
#include "engine/render/text/utf8.h"

#include <cstdint>

namespace eng {

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const auto lead = static_cast<uint8_t>(text[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        int needed = 0;
        char32_t cp = 0;
        // The allowed range of the second byte rules out overlong forms, surrogates and values
        // above U+10FFFF; later continuation bytes are always 0x80 to 0xBF.
        uint8_t low = 0x80, high = 0xBF;
        // C0 and C1 could only begin overlong forms, so they drop to the last branch with stray
        // continuation bytes and F5 to FF.
        if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            needed = 2;
            cp = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            needed = 3;
            cp = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            out.push_back(kReplacementChar);
            ++i;
            continue;
        }
        size_t j = i + 1;
        int got = 0;
        while (got < needed && j < n) {
            const auto c = static_cast<uint8_t>(text[j]);
            if (c < low || c > high) break;
            // For E2 82 AC, cp goes from 0x02 to 0x82 to 0x20AC.
            cp = (cp << 6) | (c & 0x3F);
            low = 0x80;
            high = 0xBF;
            ++got;
            ++j;
        }
        out.push_back(got == needed ? cp : kReplacementChar);
        // j is at least i + 1, so the loop advances even when the second byte is refused.
        i = j;
    }
    return out;
}

}  // namespace eng
