/*
 * Works out which squares of a page's tile grid need drawing for the part in view, and in which
 * order. tilesToDraw grows the visible rectangle by the margin, cuts it to the page with
 * intersect, and turns its edges into ranges of columns and rows. It keeps no state, so the same
 * input gives the same list.
 */
#include "pdf/PdfTiles.h"

#include <algorithm>
#include <cstdint>

namespace kivora {

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    // In 64 bits: a rectangle grown by the margin may pass INT_MAX.
    const std::int64_t left = std::max<std::int64_t>(a.x, b.x);
    const std::int64_t top = std::max<std::int64_t>(a.y, b.y);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{a.x} + a.width, std::int64_t{b.x} + b.width);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{a.y} + a.height, std::int64_t{b.y} + b.height);
    // Right and bottom edges are exclusive, so rectangles that only touch share nothing: one
    // ending at 256 and one starting there give an empty result.
    if (right <= left || bottom <= top) return {};
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

std::vector<PageTile> tilesToDraw(int pageWidth, int pageHeight, const PixelRect& visible, int margin, int tileSide) {
    std::vector<PageTile> tiles;
    if (pageWidth <= 0 || pageHeight <= 0 || tileSide <= 0 || visible.empty()) return tiles;
    margin = std::max(margin, 0);
    const PixelRect page{0, 0, pageWidth, pageHeight};
    const std::int64_t grownWidth = std::int64_t{visible.width} + 2 * std::int64_t{margin};
    const std::int64_t grownHeight = std::int64_t{visible.height} + 2 * std::int64_t{margin};
    // Brings the grown values back into int. The bound of 2^30 keeps them far from overflow.
    const auto clampInt = [](std::int64_t v) {
        return static_cast<int>(std::clamp<std::int64_t>(v, -(std::int64_t{1} << 30), std::int64_t{1} << 30));
    };
    const PixelRect wanted = intersect(
        page, {clampInt(std::int64_t{visible.x} - margin), clampInt(std::int64_t{visible.y} - margin),
               clampInt(grownWidth), clampInt(grownHeight)});
    if (wanted.empty()) return tiles;
    // May be empty when only the margin reaches the page; all tiles then count as margin tiles.
    const PixelRect seen = intersect(page, visible);

    // The - 1 takes the last pixel inside. On a 1000 x 600 page, with 300,0 200 x 200 visible and
    // both margin and side 256, wanted spans x 44 to 756 and y 0 to 456: columns 0 to 2, rows 0
    // and 1. Of these six tiles only column 1 of row 0 is visible and comes first.
    const int firstColumn = wanted.x / tileSide;
    const int lastColumn = (wanted.x + wanted.width - 1) / tileSide;
    const int firstRow = wanted.y / tileSide;
    const int lastRow = (wanted.y + wanted.height - 1) / tileSide;
    std::vector<PageTile> margins;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            PageTile tile;
            tile.column = column;
            tile.row = row;
            tile.area = intersect(page, {column * tileSide, row * tileSide, tileSide, tileSide});
            tile.visible = !intersect(tile.area, seen).empty();
            (tile.visible ? tiles : margins).push_back(tile);
        }
    }
    tiles.insert(tiles.end(), margins.begin(), margins.end());
    return tiles;
}

} // namespace kivora
