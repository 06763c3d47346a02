#include "base/ui/StringGrid.h"

#include <gtest/gtest.h>

using namespace kivora;

// Rows from a source are made text only for the cells asked for; the first
// change copies every row in, after which the grid behaves as before.
TEST(StringGrid, RowSourceCellsAreMadeWhenAskedForAndCopiedInOnTheFirstChange) {
    StringGrid grid(QStringLiteral("SG_Test"), 3);
    int made = 0;
    grid.setRowSource(20000, [&](int column, int row) {
        ++made;
        return QStringLiteral("%1:%2").arg(row).arg(column);
    });
    EXPECT_EQ(grid.rowCount(), 20001);  // the title row counts
    EXPECT_EQ(grid.cells(2, 12345), QStringLiteral("12344:2"));
    EXPECT_EQ(grid.cells(3, 1), QString());  // no such column
    EXPECT_EQ(grid.cells(0, 20001), QString());  // no such row
    EXPECT_EQ(made, 1);

    grid.setCells(1, 2, QStringLiteral("edited"));
    EXPECT_EQ(made, 1 + 3 * 20000);
    const QVector<QStringList>& rows = grid.dataRows();
    ASSERT_EQ(rows.size(), 20000);
    EXPECT_EQ(rows[0], (QStringList{"0:0", "0:1", "0:2"}));
    EXPECT_EQ(rows[1], (QStringList{"1:0", "edited", "1:2"}));
    EXPECT_EQ(made, 1 + 3 * 20000);  // the source is not asked again

    // Replacing the rows drops a source that was set after them.
    grid.setRowSource(2, [](int, int) { return QStringLiteral("x"); });
    grid.setDataRows({{QStringLiteral("a")}});
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.dataRows()[0], (QStringList{"a", "", ""}));
}
