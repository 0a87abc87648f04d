// The main splitter's rules: panes never collapse below their minimum, bars
// stop where a pane would, and the window never shrinks below the minimums.
#include "app/MainSplitterWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using Info = CSplitterWnd::CRowColInfo;

// One layout case: each pane's minimum and ideal size, the extent to share, and the current size
// each pane must end with.
struct LayoutCase {
    const char* what;
    std::vector<Info> panes; // min, ideal (cur ignored)
    int size;
    std::vector<int> expected;
};

TEST(MainSplitterLayout, NoPaneEndsBelowItsMinimum)
{
    const LayoutCase cases[] = {
        {"two rows of 18 in 30 pixels: both 18, the second runs past", {{18, 18, 0}, {18, 0, 0}}, 30, {18, 18}},
        {"an ideal of 10 with a minimum of 18 shows 18", {{18, 10, 0}, {18, 0, 0}}, 400, {18, 375}},
        {"room for both: the last takes the rest", {{18, 100, 0}, {18, 0, 0}}, 400, {100, 293}},
        {"the last row's lack is taken from the row before", {{18, 390, 0}, {18, 0, 0}}, 400, {375, 18}},
        {"three rows in a small window", {{18, 100, 0}, {19, 100, 0}, {18, 0, 0}}, 60, {18, 19, 18}},
        {"nothing to share", {{18, 50, 0}, {18, 0, 0}}, 0, {18, 18}},
        {"a negative extent counts as none", {{18, 50, 0}, {18, 0, 0}}, -5, {18, 18}},
    };
    for (const LayoutCase& c : cases) {
        std::vector<Info> panes = c.panes;
        // The 7 is the bar between neighbours: in "room for both", 100 + 7 + 293 = 400, with the
        // last pane taking what the earlier panes and the bars leave.
        CMainSplitterWnd::LayoutRowColMin(panes.data(), static_cast<int>(panes.size()), c.size, 7, 2);
        for (size_t i = 0; i < panes.size(); ++i) {
            EXPECT_EQ(panes[i].nCurSize, c.expected[i]) << c.what << ", pane " << i;
            // This holds even where the minimums and bars exceed the extent, as in the 30-, 0- and
            // -5-pixel cases, where the panes run past the end instead.
            EXPECT_GE(panes[i].nCurSize, panes[i].nMinSize) << c.what;
        }
    }
}

// The sizes given (ideal) at an extent (reference): a smaller extent scales
// them, the ideal sizes stay, and the old extent gives the old layout back.
TEST(MainSplitterLayout, ASmallerWindowScalesTheGivenSizesAndKeepsThem)
{
    struct ScaleCase {
        const char* what;
        std::vector<Info> panes; // min, ideal (cur ignored)
        int size;
        int reference;
        std::vector<int> expected;
    };
    // Scaling leaves the bars out: three rows at 214 of 414 give 200 * 200 / 400 = 100 and 100 *
    // 200 / 400 = 50, and the last gets 214 - 100 - 50 - 14 = 50; a scaled 15 rises to its minimum
    // of 18.
    const ScaleCase cases[] = {
        {"no reference yet: the ideal size", {{18, 340, 0}, {18, 0, 0}}, 470, 0, {340, 123}},
        {"in the extent given: the ideal size", {{18, 340, 0}, {18, 0, 0}}, 1380, 1380, {340, 1033}},
        {"larger: the ideal size, the last takes the rest", {{18, 340, 0}, {18, 0, 0}}, 1600, 1380, {340, 1253}},
        // 340 * (470 - 7) / (1380 - 7), rounded
        {"a third of the width: a third of each", {{18, 340, 0}, {18, 0, 0}}, 470, 1380, {115, 348}},
        {"too small to scale: the minimum first", {{18, 340, 0}, {18, 0, 0}}, 50, 1380, {18, 25}},
        {"smaller than both minimums: both shown at them", {{18, 340, 0}, {18, 0, 0}}, 40, 1380, {18, 18}},
        {"three rows share alike", {{18, 200, 0}, {19, 100, 0}, {18, 0, 0}}, 214, 414, {100, 50, 50}},
        {"a row scaled below its minimum keeps it", {{18, 30, 0}, {18, 300, 0}, {18, 0, 0}}, 214, 414, {18, 150, 32}},
    };
    for (const ScaleCase& c : cases) {
        std::vector<Info> panes = c.panes;
        const int count = static_cast<int>(panes.size());
        CMainSplitterWnd::LayoutRowColMin(panes.data(), count, c.size, 7, 2, c.reference);
        for (size_t i = 0; i < panes.size(); ++i)
            EXPECT_EQ(panes[i].nCurSize, c.expected[i]) << c.what << ", pane " << i;
        // The last pane is skipped; each earlier ideal ends as the larger of its given ideal and
        // its minimum, so a run never writes a scaled size into it.
        for (size_t i = 0; i + 1 < panes.size(); ++i)
            EXPECT_EQ(panes[i].nIdealSize, std::max(c.panes[i].nIdealSize, c.panes[i].nMinSize))
                << c.what << ": the given size stays, pane " << i;
    }
}

TEST(MainSplitterLayout, ShrinkingAndGrowingBackGivesTheOldLayout)
{
    for (int reference : {0, 400}) {
        std::vector<Info> panes = {{18, 390, 0}, {19, 0, 0}};
        CMainSplitterWnd::LayoutRowColMin(panes.data(), 2, 400, 7, 2, reference);
        const std::vector<int> before = {panes[0].nCurSize, panes[1].nCurSize};
        // These extents go below the two minimums plus the bar (44), yet each pane keeps its
        // minimum, and the final 400 restores the first layout because the ideal of 390 survives.
        for (int size : {200, 30, 0, 45, 399}) {
            CMainSplitterWnd::LayoutRowColMin(panes.data(), 2, size, 7, 2, reference);
            EXPECT_GE(panes[0].nCurSize, 18) << size;
            EXPECT_GE(panes[1].nCurSize, 19) << size;
        }
        CMainSplitterWnd::LayoutRowColMin(panes.data(), 2, 400, 7, 2, reference);
        EXPECT_EQ(panes[0].nCurSize, before[0]) << reference;
        EXPECT_EQ(panes[1].nCurSize, before[1]) << reference;
        EXPECT_EQ(panes[0].nIdealSize, 390) << "what the user gave is kept";
    }
}

TEST(MainSplitterDrag, BarsStopWherePanesKeepTheirMinimum)
{
    // Two rows in 300 pixels, border 2, bar 7.
    std::vector<Info> panes = {{18, 100, 100}, {18, 0, 184}};
    int low = 0, high = 0;
    // The third argument picks the bar between panes 0 and 1; low and high bound its drag, here 2
    // + 18 + 3 - 2 = 21 and 274.
    CMainSplitterWnd::TrackLimits(panes.data(), 2, 0, 300, 2, 7, &low, &high);
    EXPECT_EQ(low, 2 + 18 + 3 - 2);
    // The lower pane keeps 18 pixels: 300 - 2 - 18 - 3 - 3.
    EXPECT_EQ(high, 274);
    // With the bar at high, the 7-pixel bar ends at 281 and leaves 300 - 2 - 281 = 17 pixels,
    // which is the minimum less 3 or more.
    EXPECT_GE(300 - 2 - (high + 7), 18 - 3);
    // Upper pane exactly at its minimum: its current sizes count.
    panes[0].nCurSize = 18;
    // With the upper pane exactly at its minimum, the low limit comes out the same 21.
    CMainSplitterWnd::TrackLimits(panes.data(), 2, 0, 300, 2, 7, &low, &high);
    EXPECT_EQ(low, 2 + 18 + 3 - 2);
}

TEST(MainSplitterDrag, ThreeRowsCountEveryPaneBeforeAndAfter)
{
    std::vector<Info> panes = {{18, 100, 100}, {19, 100, 100}, {18, 0, 80}};
    int low = 0, high = 0;
    CMainSplitterWnd::TrackLimits(panes.data(), 3, 1, 300, 2, 7, &low, &high);
    // Bar 1 has panes 0 and 1 and bar 0 above it, so its low limit adds 18 + 7 + 19; its high
    // limit leaves room for pane 2 alone.
    EXPECT_EQ(low, 2 + 18 + 7 + 19 + 3 - 2);
    EXPECT_EQ(high, 300 - 2 - 18 - 3 - 3);
}

TEST(MainSplitterSize, MinimumExtentHoldsEveryPaneAndBar)
{
    std::vector<Info> cols = {{18, 0, 0}, {18, 0, 0}};
    // The result is twice the border, plus every minimum, plus one bar per pair: 4 + 18 + 7 + 18 =
    // 47 here, and 73 for the three rows.
    EXPECT_EQ(CMainSplitterWnd::MinimumExtent(cols.data(), 2, 2, 7), 2 * 2 + 18 + 7 + 18);
    std::vector<Info> rows = {{18, 0, 0}, {19, 0, 0}, {18, 0, 0}};
    EXPECT_EQ(CMainSplitterWnd::MinimumExtent(rows.data(), 3, 2, 7), 4 + 18 + 7 + 19 + 7 + 18);
}

} // namespace
