/*
 * Checks how TText shares its buffer: a copy raises the share count, assigning to one copy leaves
 * the other's text alone, moving empties the source, and assigning empty text or the text itself
 * ends well.
 */
#include <gtest/gtest.h>

#include "platform/runtime/Text.h"

using tavo::TText;

TEST(TText, EmptyTextHoldsNoStorageAndCopiesShareOneBuffer) {
    TText empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.ShareCount(), 0u);
    EXPECT_STREQ(empty.c_str(), "");

    TText a("宋体");
    TText b = a;
    EXPECT_EQ(a.ShareCount(), 2u);
    EXPECT_EQ(b, "宋体");
    EXPECT_EQ(a.size(), 6u);  // UTF-8
    b = "other";
    EXPECT_EQ(a.ShareCount(), 1u);
    EXPECT_EQ(a, "宋体");
    a = std::move(b);
    EXPECT_EQ(a, "other");
    EXPECT_TRUE(b.empty());
}

TEST(TText, AssigningTheEmptyTextReleasesTheBuffer) {
    TText a("x");
    a = "";
    EXPECT_TRUE(a.empty());
    TText self("y");
    self = self;
    EXPECT_EQ(self, "y");
}
