#pragma once
// The preview draws a zoomed page in square tiles of device pixels rather than
// as one bitmap: only the tiles that meet the visible part of the page, plus a
// margin around it, are drawn and kept. This file decides which tiles those
// are; it knows nothing of MuPDF or widgets.

#include <vector>

namespace kivora {

// Side of a tile in device pixels, and how far beyond the visible part of the
// page tiles are drawn ahead of scrolling.
constexpr int kTileSide = 256;
constexpr int kTileMargin = 256;

// A rectangle in the zoomed page's pixels, (0, 0) at its top left.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelRect&) const = default;
};

PixelRect intersect(const PixelRect& a, const PixelRect& b);

// One tile of the grid: column and row, and its pixels (tiles on the right
// and bottom edges are cut to the page).
struct PageTile {
    int column = 0;
    int row = 0;
    PixelRect area;
    bool visible = false;  // meets the visible rectangle itself, not only its margin
    bool operator==(const PageTile&) const = default;
};

// The tiles of a pageWidth x pageHeight page that meet `visible` grown by
// `margin` on every side, cut to the page: first those that meet `visible`,
// then the rest, each group row by row. Nothing for an empty page or when the
// grown rectangle misses the page.
std::vector<PageTile> tilesToDraw(int pageWidth, int pageHeight, const PixelRect& visible, int margin = kTileMargin,
                                  int tileSide = kTileSide);

} // namespace kivora
