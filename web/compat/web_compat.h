// What the web toolchain's C++ library (libc++ 13) lacks of C++20 and the engine uses, included
// before every source of the web build (and only there): std::bit_cast, std::ranges::none_of, and
// std::from_chars for floating point. <coroutine> is the header of that name in this folder.
#pragma once
#include <__config>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#include <bit>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <type_traits>

_LIBCPP_BEGIN_NAMESPACE_STD

template <class To, class From>
    requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}

namespace ranges {
struct __wr_none_of {
    template <class Range, class Pred>
    constexpr bool operator()(Range&& r, Pred pred) const {
        for (auto&& v : r)
            if (std::invoke(pred, v)) return false;
        return true;
    }
};
inline constexpr __wr_none_of none_of{};
}  // namespace ranges

// As the standard's: no leading spaces or '+', no "0x" prefix, decimal and exponent forms plus
// "inf" and "nan"; on a range error the value is left as it was. Parsed by strtod on a copy, so it
// reads the "C" locale's decimal point, which is the only locale the web build has.
template <class F>
from_chars_result __wr_from_chars_float(const char* first, const char* last, F& value) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (p == last || isspace(static_cast<unsigned char>(*p)) || *p == '+') return {first, errc::invalid_argument};
    const char* body = p;
    std::string text(first, last);
    // A hexadecimal prefix is not read: "0x1" is the number 0 followed by "x1".
    if (last - body >= 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) text.resize(body - first + 1);
    char* end = nullptr;
    errno = 0;
    const double d = strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    const bool tooBig = errno == ERANGE || (isfinite(d) && !isfinite(static_cast<F>(d)));
    if (tooBig && (d == 0 || isinf(d) || !isfinite(static_cast<F>(d)))) return {stop, errc::result_out_of_range};
    value = static_cast<F>(d);
    return {stop, errc()};
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    return __wr_from_chars_float(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
    return __wr_from_chars_float(first, last, value);
}

_LIBCPP_END_NAMESPACE_STD
#endif
