#pragma once
// UTF-8 decoding for text layout. Decoding never stops at bad bytes: every invalid, overlong or
// cut-off sequence becomes one replacement character, so broken text still shows where it broke.
#include <string>
#include <string_view>

namespace eng {

constexpr char32_t kReplacementChar = 0xFFFD;

// Invalid input follows the usual practice of one U+FFFD per maximal invalid subsequence: a lead
// byte with too few continuation bytes is replaced once, and decoding resumes at the byte that
// broke the sequence.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace eng
