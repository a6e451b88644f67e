/*
 * Checks how Picture stores pixels, treats bad coordinates and sizes, and tracks what has to be
 * uploaded. Pixel writes are gathered quietly until Apply, which raises the version and adds them
 * to the dirty region; TakeDirtyRegion then returns that region and empties it. Several tests
 * compare raw bytes with pixel reads to pin the memory layout.
 */
#include "engine/render/picture.h"

#include <gtest/gtest.h>

#include "test_support.h"

using eng::Color;
using eng::Color32;
using eng::Picture;
using eng::PixelFormat;
using eng::PixelRect;

TEST(Picture, PixelsAreAddressedFromTheBottomLeftInTheByteLayout) {
    Picture picture(3, 2);
    picture.SetPixel32(0, 0, {10, 20, 30, 40});
    picture.SetPixel32(2, 1, {50, 60, 70, 80});
    auto data = picture.Data();
    ASSERT_EQ(data.size(), 3u * 2u * 4u);
    // Row 0 comes first in memory and is the bottom row.
    EXPECT_EQ(data[0], 10);
    EXPECT_EQ(data[3], 40);
    // Pixel (2, 1) starts at byte (1 * 3 + 2) * 4 = 20 and fills the last four of 24.
    EXPECT_EQ(data[(1 * 3 + 2) * 4 + 0], 50);
    EXPECT_EQ(data[(1 * 3 + 2) * 4 + 3], 80);
    EXPECT_EQ(picture.GetPixel32(2, 1), (Color32{50, 60, 70, 80}));
    EXPECT_EQ(picture.GetPixel32(1, 0), (Color32{0, 0, 0, 0}));
}

TEST(Picture, FloatColoursRoundToTheNearestByteAndClamp) {
    Picture picture(1, 1);
    picture.SetPixel(0, 0, Color(0.5f, 1.5f, -0.2f, 0.25f));
    // 0.5 * 255 = 127.5 rounds up to 128 and 0.25 * 255 = 63.75 to 64, while 1.5 and -0.2 clamp to
    // 255 and 0.
    EXPECT_EQ(picture.GetPixel32(0, 0), (Color32{128, 255, 0, 64}));
    Color c = picture.GetPixel(0, 0);
    EXPECT_NEAR(c.r, 128 / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(c.g, 1.0f);
}

TEST(Picture, RgbPicturesReadOpaqueAndDropWrittenAlpha) {
    Picture picture(2, 2, PixelFormat::RGB8);
    // Rows are packed: padding the 6 bytes of a row to a multiple of four would give 16 bytes
    // here, not 12.
    EXPECT_EQ(picture.Data().size(), 2u * 2u * 3u);
    EXPECT_EQ(picture.GetPixel32(1, 1), (Color32{0, 0, 0, 255}));
    picture.SetPixel32(1, 1, {1, 2, 3, 4});
    EXPECT_EQ(picture.GetPixel32(1, 1), (Color32{1, 2, 3, 255}));
    EXPECT_EQ(picture.Data()[(1 * 2 + 1) * 3 + 2], 3);
}

TEST(Picture, OutOfRangeReadsAreClearAndWritesAreIgnored) {
    for (PixelFormat format : {PixelFormat::RGBA8, PixelFormat::RGB8}) {
        Picture picture(4, 3, format);
        picture.SetPixels32(std::vector<Color32>(12, Color32{9, 9, 9, 9}));
        const std::vector<uint8_t> before(picture.Data().begin(), picture.Data().end());
        // One step past each side, then extremes. Unchecked, (4, 0) would land on pixel (0, 1),
        // and y * width would overflow an int for the last pair.
        for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {INT32_MIN, INT32_MAX}}) {
            EXPECT_EQ(picture.GetPixel32(x, y), (Color32{0, 0, 0, 0})) << x << "," << y;
            EXPECT_EQ(picture.GetPixel(x, y), Color::Clear());
            picture.SetPixel32(x, y, {255, 255, 255, 255});
            picture.SetPixel(x, y, Color::White());
        }
        EXPECT_TRUE(std::equal(before.begin(), before.end(), picture.Data().begin()));
    }
}

TEST(Picture, WholePictureAccessKeepsRowOrderAndRefusesWrongLengths) {
    Picture picture(2, 2);
    std::vector<Color32> pixels{{1, 0, 0, 255}, {2, 0, 0, 255}, {3, 0, 0, 255}, {4, 0, 0, 128}};
    ASSERT_TRUE(picture.SetPixels32(pixels));
    EXPECT_EQ(picture.GetPixel32(1, 0).r, 2);  // second entry: bottom row, right
    EXPECT_EQ(picture.GetPixel32(0, 1).r, 3);  // third entry: next row up
    EXPECT_EQ(picture.GetPixels32(), pixels);

    test::LogCapture log;
    // Three entries for four pixels: the call is refused as a whole, not filled as far as it goes.
    EXPECT_FALSE(picture.SetPixels32(std::vector<Color32>(3)));
    EXPECT_TRUE(log.Contains("SetPixels32"));
    EXPECT_EQ(picture.GetPixels32(), pixels);
}

TEST(Picture, InvalidSizesMakeAnEmptyPictureWithALogLine) {
    for (auto [w, h] : {std::pair{-1, 4}, {4, -1}, {eng::kMaxPictureSide + 1, 1}, {8192, 8193}}) {
        test::LogCapture log;
        Picture picture(w, h);
        EXPECT_TRUE(picture.Empty()) << w << "x" << h;
        EXPECT_EQ(picture.width(), 0);
        EXPECT_TRUE(picture.Data().empty());
        EXPECT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(picture.GetPixel32(0, 0), (Color32{0, 0, 0, 0}));
    }
}

TEST(Picture, ApplyCountsVersionsAndGathersTheDirtyRegionUntilTaken) {
    Picture picture(16, 8);
    EXPECT_EQ(picture.Version(), 0u);
    picture.Apply();
    EXPECT_EQ(picture.Version(), 1u);
    // Never uploaded, so the first apply covers the whole picture.
    EXPECT_EQ(picture.TakeDirtyRegion(), (PixelRect{0, 0, 16, 8}));
    EXPECT_TRUE(picture.DirtyRegion().Empty());

    picture.SetPixel32(3, 2, {});
    picture.SetPixel32(5, 6, {});
    picture.SetPixel32(99, 99, {});  // outside: no change to upload
    EXPECT_TRUE(picture.DirtyRegion().Empty()) << "changes count only once applied";
    picture.Apply();
    // Columns 3 to 5 and rows 2 to 6, both ends included, make 3 x 5; the rectangle also covers
    // pixels between the two that were written.
    EXPECT_EQ(picture.DirtyRegion(), (PixelRect{3, 2, 3, 5}));

    // A second apply before the upload adds to the region instead of replacing it.
    picture.SetPixel32(10, 0, {});
    picture.Apply();
    EXPECT_EQ(picture.Version(), 3u);
    // Joining that with (10, 0) spans columns 3 to 10 and rows 0 to 6, hence 8 x 7 from (3, 0).
    EXPECT_EQ(picture.TakeDirtyRegion(), (PixelRect{3, 0, 8, 7}));

    // Nothing was written since, so the version rises while the region stays empty.
    picture.Apply();
    EXPECT_EQ(picture.Version(), 4u);
    EXPECT_TRUE(picture.TakeDirtyRegion().Empty());
}

TEST(Picture, WholePictureWritesMarkEverythingDirty) {
    Picture picture(5, 4);
    picture.Apply();
    // Clears the whole-picture region of the first Apply, which would otherwise hide what the next
    // write marks.
    picture.TakeDirtyRegion();
    picture.SetPixels32(std::vector<Color32>(20));
    picture.Apply();
    EXPECT_EQ(picture.TakeDirtyRegion(), (PixelRect{0, 0, 5, 4}));

    // Writing through raw bytes gives no hint of which pixels changed, so one byte marks the whole
    // picture.
    picture.MutableData()[0] = 7;
    picture.Apply();
    EXPECT_EQ(picture.TakeDirtyRegion(), (PixelRect{0, 0, 5, 4}));
}
