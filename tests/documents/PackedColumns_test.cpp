#include "documents/PackedColumns.h"

#include <gtest/gtest.h>

#include <string>

using namespace kivora;

// Groups of four values, so that every width and a partial last group show up
// in a few values: each column must give back exactly what was pushed, before
// and after the last group is sealed.
TEST(PackedColumns, GiveBackWhatWasStoredInEveryWidth) {
    struct Case { const char* name; std::vector<std::uint64_t> values; };
    const std::vector<Case> cases = {
        {"equal values take no bytes", {7, 7, 7, 7, 7}},
        {"one byte, not in order", {300, 555, 301, 300, 9}},
        {"two bytes", {1000, 1000 + 0xFFFF, 1000, 5}},
        {"four bytes", {0, 0xFFFFFFFFu, 1, 0x10000}},
        {"eight bytes, the whole range", {UINT64_MAX, 0, UINT64_MAX - 1, 1ULL << 40, 3}},
        {"a distance just past each width", {0, 0x100, 0, 0x10000, 0, 0x100000000ULL, 2}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        PackedColumn<2> packed;
        EscapedColumn<std::uint8_t> escaped;
        for (const std::uint64_t v : c.values) {
            packed.push(v);
            escaped.push(v);
        }
        ASSERT_EQ(packed.size(), c.values.size()) << c.name;
        for (std::size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(packed[i], c.values[i]) << c.name << " " << i;
        packed.finish();
        escaped.finish();
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            EXPECT_EQ(packed[i], c.values[i]) << c.name << " sealed " << i;
            EXPECT_EQ(escaped[i], c.values[i]) << c.name << " escaped " << i;
        }
    }
}

// Values set after they were appended, out of order (as elements close), some
// too large for the narrow type and some just fitting it.
TEST(PackedColumns, EscapedValuesSetOutOfOrder) {
    EscapedColumn<std::uint16_t> column;
    const std::vector<std::uint64_t> values = {0xFFFE, 0xFFFF, 70000, 0, 1ULL << 35, 12, 0x10000};
    for (std::size_t k = 0; k < values.size(); ++k) column.push(0);
    for (std::size_t k = values.size(); k-- > 0;) column.set(k, values[k]);
    column.finish();
    for (std::size_t k = 0; k < values.size(); ++k) EXPECT_EQ(column[k], values[k]) << k;
}
