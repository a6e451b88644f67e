/*
 * Exercises Sprite::Create, which cuts a rectangle out of a shared picture and derives from it the
 * size in units, the bounds around the pivot and the texture coordinates. Bad arguments give a
 * null sprite and a log line.
 */
#include "engine/render/sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "test_support.h"

using eng::Picture;
using eng::Rect;
using eng::Sprite;
using eng::Vec2;

TEST(Sprite, BoundsAreTheRectInUnitsAroundThePivot) {
    auto picture = std::make_shared<Picture>(256, 128);
    // At the default 100 pixels per unit, 200 by 100 pixels become 2 by 1 units. The centre pivot
    // puts the corner at -1, -0.5; the rectangle's offset of 32, 16 plays no part.
    auto centred = Sprite::Create(picture, {32, 16, 200, 100});
    ASSERT_TRUE(centred);
    EXPECT_EQ(centred->pixelsPerUnit(), 100.0f);
    EXPECT_EQ(centred->normalizedPivot(), (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(centred->pivot(), (Vec2{100, 50}));
    EXPECT_EQ(centred->bounds(), (Rect{-1.0f, -0.5f, 2.0f, 1.0f}));

    // 64 by 32 pixels at 32 per unit is again 2 by 1. The pivot lies a quarter along, 16 pixels or
    // 0.5 units, so the left edge is at -0.5.
    auto footed = Sprite::Create(picture, {0, 0, 64, 32}, {0.25f, 0.0f}, 32);
    ASSERT_TRUE(footed);
    EXPECT_EQ(footed->size(), (Vec2{2, 1}));
    EXPECT_EQ(footed->bounds(), (Rect{-0.5f, 0.0f, 2.0f, 1.0f}));
    EXPECT_EQ(footed->pivot(), (Vec2{16, 0}));
}

TEST(Sprite, UvRectIsTheRectOverThePictureSize) {
    auto picture = std::make_shared<Picture>(200, 100);
    // 50/200 and 25/100 give 0.25, while 100/200 and 50/100 give 0.5.
    auto sprite = Sprite::Create(picture, {50, 25, 100, 50});
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->uvRect(), (Rect{0.25f, 0.25f, 0.5f, 0.5f}));
    EXPECT_EQ(sprite->texture(), picture);

    auto whole = Sprite::Create(picture);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->rect(), (Rect{0, 0, 200, 100}));
    EXPECT_EQ(whole->uvRect(), (Rect{0, 0, 1, 1}));
}

TEST(Sprite, InvalidArgumentsAreRefusedWithALogLine) {
    auto picture = std::make_shared<Picture>(64, 64);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One fault per case on a 64 by 64 picture; for example, 60 + 8 = 68 passes the right edge.
    struct Case {
        const char* what;
        std::shared_ptr<Picture> picture;
        Rect rect;
        Vec2 pivot;
        float ppu;
    } cases[] = {
        {"no picture", nullptr, {0, 0, 8, 8}, {0.5f, 0.5f}, 100},
        {"rect past the right edge", picture, {60, 0, 8, 8}, {0.5f, 0.5f}, 100},
        {"rect past the top edge", picture, {0, 0, 8, 65}, {0.5f, 0.5f}, 100},
        {"rect below the picture", picture, {0, -1, 8, 8}, {0.5f, 0.5f}, 100},
        {"rect with no area", picture, {0, 0, 0, 8}, {0.5f, 0.5f}, 100},
        {"rect not a number", picture, {nan, 0, 8, 8}, {0.5f, 0.5f}, 100},
        {"pivot not a number", picture, {0, 0, 8, 8}, {nan, 0.5f}, 100},
        {"zero pixels per unit", picture, {0, 0, 8, 8}, {0.5f, 0.5f}, 0},
        {"negative pixels per unit", picture, {0, 0, 8, 8}, {0.5f, 0.5f}, -100},
        {"infinite pixels per unit", picture, {0, 0, 8, 8}, {0.5f, 0.5f}, INFINITY},
    };
    for (const Case& c : cases) {
        test::LogCapture log;
        EXPECT_EQ(Sprite::Create(c.picture, c.rect, c.pivot, c.ppu), nullptr) << c.what;
        EXPECT_EQ(log.lines.size(), 1u) << c.what;
    }
    test::LogCapture log;
    EXPECT_EQ(Sprite::Create(nullptr), nullptr);
    // Without a rectangle the whole picture is used, and here that has no area.
    EXPECT_EQ(Sprite::Create(std::make_shared<Picture>(0, 0)), nullptr);
}
