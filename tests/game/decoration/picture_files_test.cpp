// The names of the picture files the app writes, and the clock that stamps them.
#include <gtest/gtest.h>

#include "engine/core/frame_loop.h"
#include "game/decoration/picture_files.h"

namespace {

using game::LocalTime;

// The gallery name puts the year first and uses hyphens throughout; the screen name puts the day
// first and has colons in the time. Short values are padded, so the year 999 becomes 0999.
TEST(PictureFiles, GalleryAndScreenNamesUseTwoDigitFieldsAndAFourDigitYear) {
    struct Case {
        LocalTime time;
        const char* gallery;
        const char* screen;
    };
    const Case cases[] = {
        {{2024, 3, 5, 14, 7, 9}, "2024-03-05_14-07-09.png", "05-03-2024_14:07:09_screenshot.png"},
        {{2025, 12, 31, 23, 59, 59}, "2025-12-31_23-59-59.png", "31-12-2025_23:59:59_screenshot.png"},
        {{2024, 1, 1, 0, 0, 0}, "2024-01-01_00-00-00.png", "01-01-2024_00:00:00_screenshot.png"},
        {{999, 10, 10, 10, 10, 10}, "0999-10-10_10-10-10.png", "10-10-0999_10:10:10_screenshot.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::GalleryPictureName(c.time), c.gallery);
        EXPECT_EQ(game::TimeStampedScreenName(c.time, "screenshot.png"), c.screen);
    }
    EXPECT_EQ(game::TimeStampedScreenName({2024, 3, 5, 14, 7, 9}, "menu.png"), "05-03-2024_14:07:09_menu.png");
}

// The later rows each break one part of a valid name: nothing after the stamp, another extension,
// hyphens for colons, or letters for digits. Gallery pictures and colouring progress files must be
// rejected too.
TEST(PictureFiles, TimeStampedScreenNamesAreToldFromEveryOtherFile) {
    struct Case {
        const char* name;
        bool timeStamped;
    };
    const Case cases[] = {
        {"05-03-2024_14:07:09_screenshot.png", true},
        {"31-12-2025_23:59:59_menu.png", true},
        {"screenshot.png", false},
        {"0grey.png", false},
        {"12grey.png", false},
        {"2024-03-05_14-07-09.png", false},
        {"05-03-2024_14:07:09_.png", false},
        {"05-03-2024_14:07:09_screenshot.txt", false},
        {"05-03-2024_14-07-09_screenshot.png", false},
        {"aa-03-2024_14:07:09_screenshot.png", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(game::IsTimeStampedScreenName(c.name), c.timeStamped) << c.name;
}

// The index is not padded, so 0 gives one digit and 12 gives two.
TEST(PictureFiles, ColouringProgressIsTheIndexFollowedByGrey) {
    EXPECT_EQ(game::ColouringProgressName(0), "0grey.png");
    EXPECT_EQ(game::ColouringProgressName(12), "12grey.png");
}

TEST(PictureClock, ASetClockLastsForTheRunAndAFreshRunReadsTheMachine) {
    eng::FrameLoop::StartRun(1);
    const LocalTime fixed{2024, 3, 5, 14, 7, 9};
    game::PictureClock::Set([fixed] { return fixed; });
    EXPECT_EQ(game::PictureClock::Now(), fixed);
    // Ending the run and starting another is what drops the fixed clock; nothing in between resets
    // it by hand.
    eng::FrameLoop::EndRun();
    eng::FrameLoop::StartRun(1);
    const LocalTime now = game::PictureClock::Now();
    EXPECT_NE(now, fixed);
    EXPECT_GE(now.year, 2024);
    EXPECT_TRUE(now.month >= 1 && now.month <= 12);
    EXPECT_TRUE(now.hour >= 0 && now.hour <= 23);
    // The fixed clock is set again first, so that the result below comes from the empty source and
    // not from the new run.
    game::PictureClock::Set([fixed] { return fixed; });
    game::PictureClock::Set({});
    EXPECT_NE(game::PictureClock::Now(), fixed) << "an empty source gives the machine's clock back";
    eng::FrameLoop::EndRun();
}

}  // namespace
