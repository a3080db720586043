/*
 * Pins down two small value types: a counter that may be unset yet still counts as zero in sums
 * and comparisons, and the parser that turns a text into a tick interval.
 */
#include "window/Counter.h"
#include "window/TickInterval.h"

#include <gtest/gtest.h>

namespace {

using qorv::Counter;

TEST(Counter, UnsetCountsAsZeroAndJoinsAsEmptyText)
{
    const Counter unset;
    EXPECT_FALSE(unset.isSet());
    EXPECT_EQ(unset, 0);
    EXPECT_EQ(unset, Counter());
    EXPECT_EQ(unset + 1, 1);
    EXPECT_EQ(unset - 1, -1);
    EXPECT_TRUE((unset - 1).isSet());
    EXPECT_LT(unset, 1);
    EXPECT_GT(unset, -1);
    EXPECT_EQ(unset.toText(), "");
    // Arithmetic on an unset counter gives a set one, so unset - 1 adds "-1" here, while the unset
    // counter itself adds nothing after the dash.
    EXPECT_EQ("S" + (unset - 1).toText() + "-" + unset.toText(), "S-1-");
}

TEST(Counter, SetValuesCountAndPrint)
{
    Counter c = 0;
    EXPECT_TRUE(c.isSet());
    EXPECT_EQ(c.toText(), "0");
    c += 3;
    c -= 1;
    EXPECT_EQ(c, 2);
    EXPECT_EQ((c - 5).toText(), "-3");
    EXPECT_NE(c, Counter());
}

TEST(TickInterval, WholeMillisecondsFromOneTo60000ElseDefault)
{
    // Outer blanks and leading zeros are accepted ("0060" gives 60), but a sign, a fraction or an
    // inner blank gives 100.
    const std::pair<const char*, int> cases[] = {
        {"100", 100}, {"250", 250},     {" 42\t", 42}, {"1", 1},       {"60000", 60000}, {"0060", 60},
        {"", 100},    {"0", 100},       {"60001", 100}, {"-1", 100},   {"+5", 100},      {"2.5", 100},
        {"1e3", 100}, {"12 34", 100},   {"abc", 100},  {"99999999999999999999", 100},
    };
    for (const auto& [text, interval] : cases)
        EXPECT_EQ(qorv::TickIntervalFromText(text), interval) << '"' << text << '"';
}

} // namespace
