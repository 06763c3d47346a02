/*
 * Checks tilesToDraw against a table of page sizes, views, margins and tile sides. For each case
 * the test first compares the tile count, then checks each tile for position, area, visibility and
 * order while summing the areas. The sum and the expected grid bounds then show that the tiles
 * cover the needed region and reach no further.
 */
#include "pdf/PdfTiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <utility>

using namespace kivora;

namespace {

struct GridCase {
    const char* what;
    int pageWidth, pageHeight;
    PixelRect visible;
    int margin, tileSide;
    // Expected: the grid's columns and rows (inclusive), -1 for no tiles, and
    // how many of them meet the visible rectangle.
    int firstColumn, lastColumn, firstRow, lastRow, visibleCount;
};

// For "scrolled to the bottom right", the margin grows the view's x range from 600..1024 to
// 344..1280, cut to 344..1087 by the page, which gives columns 344 / 256 = 1 to 1087 / 256 = 4.
// The view alone meets columns 2 to 4 and rows 3 to 5, hence 9 visible tiles out of 16.
const GridCase kCases[] = {
    // A letter page at 100 % (1088 x 1408) in a 425 x 550 view.
    {"top left at 100 %", 1088, 1408, {0, 0, 425, 550}, 256, 256, 0, 2, 0, 3, 6},
    {"scrolled to the bottom right", 1088, 1408, {600, 800, 425, 550}, 256, 256, 1, 4, 2, 5, 9},
    // An A4 page at 400 % (4233 x 5987), somewhere in the middle.
    {"middle at 400 %", 4233, 5987, {2000, 3000, 425, 550}, 256, 256, 6, 10, 10, 14, 9},
    {"page smaller than the view", 600, 776, {0, 0, 600, 776}, 256, 256, 0, 2, 0, 3, 12},
    {"view partly beyond the page", 600, 776, {500, 700, 425, 550}, 256, 256, 0, 2, 1, 3, 4},
    {"only the margin meets the page", 600, 776, {700, 0, 100, 100}, 256, 256, 1, 2, 0, 1, 0},
    {"no margin, smaller tiles", 1000, 1000, {150, 150, 100, 100}, 0, 100, 1, 2, 1, 2, 4},
    {"view exactly on tile edges", 1024, 1024, {256, 256, 256, 256}, 0, 256, 1, 1, 1, 1, 1},
    {"view far from the page", 600, 776, {5000, 5000, 425, 550}, 256, 256, -1, -1, -1, -1, 0},
    {"empty page", 0, 0, {0, 0, 425, 550}, 256, 256, -1, -1, -1, -1, 0},
    {"empty view", 600, 776, {10, 10, 0, 550}, 256, 256, -1, -1, -1, -1, 0},
    {"coordinates near the int limit", 20000, 20000, {INT_MAX - 1000, 0, 1000, 100}, 256, 256, -1, -1, -1, -1, 0},
};

TEST(PdfTilesTest, GridCoversTheVisibleRectanglePlusMarginAndNoMore) {
    for (const GridCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::vector<PageTile> tiles = tilesToDraw(c.pageWidth, c.pageHeight, c.visible, c.margin, c.tileSide);
        // Leaving here also keeps the plain int arithmetic for the grown rectangle below from
        // overflowing in the case near INT_MAX.
        if (c.firstColumn < 0) {
            EXPECT_TRUE(tiles.empty());
            continue;
        }
        const int columns = c.lastColumn - c.firstColumn + 1;
        const int rows = c.lastRow - c.firstRow + 1;
        // A wrong count ends the whole test, so later cases do not run.
        ASSERT_EQ(tiles.size(), static_cast<std::size_t>(columns * rows));

        const PixelRect page{0, 0, c.pageWidth, c.pageHeight};
        // The view without its margin; it is empty when only the margin meets the page, and then
        // no tile may be marked visible.
        const PixelRect seen = intersect(page, c.visible);
        std::set<std::pair<int, int>> cells;
        std::int64_t covered = 0;
        // Once set it stays set for the case, so a visible tile anywhere after a margin tile
        // fails.
        bool marginSeen = false;
        int visibleCount = 0;
        for (const PageTile& t : tiles) {
            EXPECT_GE(t.column, c.firstColumn);
            EXPECT_LE(t.column, c.lastColumn);
            EXPECT_GE(t.row, c.firstRow);
            EXPECT_LE(t.row, c.lastRow);
            EXPECT_TRUE(cells.insert({t.row, t.column}).second) << "twice: " << t.row << "," << t.column;
            // Each tile is its grid cell cut to the page.
            EXPECT_EQ(t.area, intersect(page, {t.column * c.tileSide, t.row * c.tileSide, c.tileSide, c.tileSide}));
            EXPECT_EQ(t.visible, !intersect(t.area, seen).empty());
            // The visible tiles come first.
            if (t.visible) {
                EXPECT_FALSE(marginSeen) << "visible tile after a margin tile";
                ++visibleCount;
            } else {
                marginSeen = true;
            }
            covered += std::int64_t{t.area.width} * t.area.height;
        }
        EXPECT_EQ(visibleCount, c.visibleCount);

        // Together the tiles fill the grown rectangle (cut to the page),
        // rounded out to whole tiles, without gaps or overlaps.
        const PixelRect grown{c.visible.x - c.margin, c.visible.y - c.margin, c.visible.width + 2 * c.margin,
                              c.visible.height + 2 * c.margin};
        const PixelRect wanted = intersect(page, grown);
        const PixelRect snapped = intersect(
            page, {c.firstColumn * c.tileSide, c.firstRow * c.tileSide, columns * c.tileSide, rows * c.tileSide});
        EXPECT_EQ(intersect(snapped, wanted), wanted);
        // Equal areas rule out gaps, since each tile is already known to be a distinct cell within
        // the bounds.
        EXPECT_EQ(covered, std::int64_t{snapped.width} * snapped.height);
        EXPECT_EQ(wanted.x / c.tileSide, c.firstColumn);
        // The right edge is exclusive, so the last pixel decides: for the view on tile edges, (256
        // + 256 - 1) / 256 is 1, where 512 / 256 would name column 2.
        EXPECT_EQ((wanted.x + wanted.width - 1) / c.tileSide, c.lastColumn);
        EXPECT_EQ(wanted.y / c.tileSide, c.firstRow);
        EXPECT_EQ((wanted.y + wanted.height - 1) / c.tileSide, c.lastRow);
    }
}

} // namespace
