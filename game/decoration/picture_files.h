#pragma once
// The names of every picture file the app writes, in one place:
//
//   saved decoration picture   gallery album "GlintoraSS", "yyyy-MM-dd_HH-mm-ss.png"
//   shared picture             private storage, ShareUpdated::ScreenshotName ("screenshot.png")
//   time-stamped screen        private storage, "dd-MM-yyyy_HH:mm:ss_" + ScreenshotName
//   colouring progress         private storage, the picture index in decimal + "grey.png"
//
// Every field is two digits except the four-digit year; hours run 00 to 23, in local time. The
// clock that stamps the names can be replaced, so a test can name the second it saves in.
#include <functional>
#include <string>
#include <string_view>

namespace game {

// The gallery album of the saved decoration pictures.
inline constexpr const char* kGalleryAlbum = "GlintoraSS";

// A moment of the local wall clock, as a picture's name shows it.
struct LocalTime {
    int year = 1970;
    int month = 1;   // 1 to 12
    int day = 1;     // 1 to 31
    int hour = 0;    // 0 to 23
    int minute = 0;
    int second = 0;
    bool operator==(const LocalTime&) const = default;
};

class PictureClock {
public:
    using Source = std::function<LocalTime()>;
    // The local time now: the machine's clock, unless a source was set in this run.
    static LocalTime Now();
    // Replaces the machine's clock for the rest of the run; an empty source gives it back. A fresh
    // run always starts on the machine's clock.
    static void Set(Source source);
};

// "2024-03-05_14-07-09.png": the name of a decoration picture saved to the gallery.
std::string GalleryPictureName(const LocalTime& time);
// "05-03-2024_14:07:09_screenshot.png": a screen picture kept in private storage for sharing.
std::string TimeStampedScreenName(const LocalTime& time, const std::string& screenshotName);
// Whether a private-storage file name has the time-stamped form "dd-MM-yyyy_HH:mm:ss_<name>.png".
bool IsTimeStampedScreenName(std::string_view fileName);
// "0grey.png": the colouring progress picture of puzzle `pictureIndex`.
std::string ColouringProgressName(int pictureIndex);

}  // namespace game
