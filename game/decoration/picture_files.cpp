/*
 * Turns a moment of local time into picture file names, and tells whether a file name has the
 * time-stamped form. The naming functions depend only on their arguments; the clock is read
 * through PictureClock alone, so a caller passes its Now() on. The stamp's layout stands here
 * twice, as a print format and as a digit pattern, and the two must change together.
 */
#include "game/decoration/picture_files.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "engine/core/run_reset.h"

namespace game {

namespace {

// Empty: the machine's clock.
eng::RunLong<PictureClock::Source> g_source{};

LocalTime MachineNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    if (!localtime_r(&now, &local)) return {};
    // tm counts years from 1900 and months from 0: 124 and 2 become 2024 and 3.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

// `pattern` holds 'd' for a digit and any other character for itself.
bool Matches(std::string_view text, std::string_view pattern) {
    // Keeps text[i] in range below; text beyond the pattern's length is ignored, so this is a
    // prefix match.
    if (text.size() < pattern.size()) return false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (pattern[i] == 'd' ? !std::isdigit(c) : text[i] != pattern[i]) return false;
    }
    return true;
}

}  // namespace

LocalTime PictureClock::Now() {
    const Source& source = g_source.get();
    return source ? source() : MachineNow();
}

void PictureClock::Set(Source source) { g_source = std::move(source); }

std::string GalleryPictureName(const LocalTime& t) {
    char name[64];
    std::snprintf(name, sizeof name, "%04d-%02d-%02d_%02d-%02d-%02d.png", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return name;
}

std::string TimeStampedScreenName(const LocalTime& t, const std::string& screenshotName) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%02d-%02d-%04d_%02d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute,
                  t.second);
    return std::string(stamp) + "_" + screenshotName;
}

bool IsTimeStampedScreenName(std::string_view fileName) {
    constexpr std::string_view kStamp = "dd-dd-dddd_dd:dd:dd_";
    constexpr std::string_view kPng = ".png";
    // The strict comparison demands at least one character between the 20 of the stamp and the 4
    // of ".png".
    return fileName.size() > kStamp.size() + kPng.size() && Matches(fileName, kStamp) && fileName.ends_with(kPng);
}

std::string ColouringProgressName(int pictureIndex) { return std::to_string(pictureIndex) + "grey.png"; }

}  // namespace game
