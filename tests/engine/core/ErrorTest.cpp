/*
 * Throws an Error and catches it as std::runtime_error, comparing the whole message.
 */
#include "engine/core/Error.h"

#include <gtest/gtest.h>

TEST(Error, IsARuntimeErrorWithItsMessage)
{
    try {
        throw tilehost::Error("bad frame length 9 in 'x'");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "bad frame length 9 in 'x'");
    }
}
