/*
 * Checks that key values and key names convert both ways, and that unknown names and out-of-range
 * values give nullopt and "?".
 */
#include <gtest/gtest.h>

#include "engine/input/key.h"

namespace eng {
namespace {

TEST(Key, EveryKeyHasAUniqueNameThatReadsBack) {
    for (int i = 0; i < kKeyCount; ++i) {
        const Key key = static_cast<Key>(i);
        SCOPED_TRACE(i);
        EXPECT_NE(KeyName(key), "?");
        // Two keys sharing a name could not both read back, so this line also proves the names
        // unique.
        EXPECT_EQ(KeyFromName(KeyName(key)), key);
    }
    EXPECT_EQ(KeyName(Key::F11), "F11");
    EXPECT_EQ(KeyName(Key::Digit0), "Digit0");
}

TEST(Key, UnknownNamesAndValuesAreRecognised) {
    EXPECT_EQ(KeyFromName("escape"), std::nullopt);
    EXPECT_EQ(KeyFromName(""), std::nullopt);
    EXPECT_EQ(KeyFromName("F13"), std::nullopt);
    EXPECT_EQ(KeyName(static_cast<Key>(kKeyCount)), "?");
    EXPECT_EQ(KeyName(static_cast<Key>(-1)), "?");
}

}  // namespace
}  // namespace eng
