/*
 * Tests how SignalGaps merges added row ranges and words them, and how isSilentLine tells silence
 * from signal.
 */
#include "receiver/signal_gaps.h"

#include <gtest/gtest.h>

#include <vector>

using namespace receiver;

TEST(SignalGaps, RowsJoinIntoStretchesInAnyOrderAndAreDescribed) {
    struct Case {
        std::vector<std::pair<int, int>> added;
        const char* report;
    };
    // Ranges merge when they overlap or touch, in any order, so 10–20, 30–40 and 21–29 become
    // 10–40. A reversed range 9, 5 reads as 5–9, and a single row is worded as row rather than
    // rows.
    const Case cases[] = {
        {{}, ""},
        {{{7, 7}}, "incomplete: row 7 without signal"},
        {{{3, 3}, {1, 1}, {2, 2}}, "incomplete: rows 1\u20133 without signal"},
        {{{10, 20}, {30, 40}, {21, 29}}, "incomplete: rows 10\u201340 without signal"},
        {{{50, 60}, {0, 4}, {58, 70}, {62, 65}},
         "incomplete: rows 0\u20134, 50\u201370 without signal"},
        {{{9, 5}}, "incomplete: rows 5\u20139 without signal"},
    };
    for (const Case& c : cases) {
        SignalGaps gaps;
        for (const auto& [first, last] : c.added)
            gaps.addRows(first, last);
        EXPECT_EQ(gaps.describe(), QString::fromUtf8(c.report));
        EXPECT_EQ(gaps.empty(), c.added.empty());
    }
}

TEST(SignalGaps, SilentLinesAreThoseWithHardlyAnySignal) {
    std::vector<std::uint8_t> line(1200, 3);
    EXPECT_TRUE(isSilentLine(line));
    // A few spikes of hiss leave it silent; a grey scale beside black does not.
    for (int i = 0; i < 20; ++i)
        line[static_cast<std::size_t>(i * 50)] = 200;
    EXPECT_TRUE(isSilentLine(line));
    std::fill(line.begin(), line.begin() + 40, 120);
    EXPECT_FALSE(isSilentLine(line));
    // An empty line does not count as silent.
    EXPECT_FALSE(isSilentLine({}));
}
