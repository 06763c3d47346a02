/*
 * A table of texts whose data rows live in one of two places: the stored rows, or a callback that
 * is asked for a cell when needed. The view reaches both through data() and cell(). Changing a
 * cell or the row count first copies the callback's rows in, after which the callback is dropped.
 * The model counts data rows only; StringGrid adds the title row on top, so its row numbers are
 * one higher.
 */
#include "base/ui/StringGrid.h"

#include "base/ui/Controls.h"

#include <QHeaderView>

namespace kivora {

StringGridModel::StringGridModel(int columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(columns), right_(columns, false) {
    // One entry per column from the start, because setTitles assigns by index.
    for (int c = 0; c < columns; ++c) titles_ << QString();
}

int StringGridModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, so a valid parent has no rows.
    if (parent.isValid()) return 0;
    return source_ ? sourceRows_ : static_cast<int>(rows_.size());
}
int StringGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant StringGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return cell(index.column(), index.row());
    if (role == Qt::ToolTipRole) return plainToolTip(cell(index.column(), index.row()));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter | (right_.value(index.column()) ? Qt::AlignRight : Qt::AlignLeft));
    return {};
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return titles_.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void StringGridModel::setTitles(const QStringList& titles) {
    // A list that is too short leaves the remaining titles empty; surplus titles are dropped.
    for (int c = 0; c < columns_; ++c) titles_[c] = titles.value(c);
    emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
}

void StringGridModel::setDataRows(QVector<QStringList> rows) {
    beginResetModel();
    // A row source still set would hide the new rows, as it takes precedence in rowCount() and
    // cell().
    source_ = {};
    sourceRows_ = 0;
    rows_ = std::move(rows);
    // Short rows are padded to the full column count, which setCell relies on when it indexes a
    // row.
    for (auto& r : rows_)
        while (r.size() < columns_) r << QString();
    endResetModel();
}

void StringGridModel::setRowSource(int rows, std::function<QString(int column, int dataRow)> cell) {
    beginResetModel();
    rows_.clear();
    source_ = std::move(cell);
    // An empty function means no source, and so no rows.
    sourceRows_ = source_ ? std::max(0, rows) : 0;
    endResetModel();
}

// Const because dataRows() needs it; the members it changes are mutable. Row count and texts stay
// as the source gave them, so no model signal is sent. The source is dropped only after the loop,
// which still calls it.
void StringGridModel::copyInRowSource() const {
    if (!source_) return;
    rows_.clear();
    rows_.reserve(sourceRows_);
    for (int r = 0; r < sourceRows_; ++r) {
        QStringList row;
        row.reserve(columns_);
        for (int c = 0; c < columns_; ++c) row << source_(c, r);
        rows_.push_back(std::move(row));
    }
    source_ = {};
    sourceRows_ = 0;
}

void StringGridModel::setDataRowCount(int rows) {
    copyInRowSource();
    rows = std::max(0, rows);
    if (rows == rows_.size()) return;
    if (rows < rows_.size()) {
        // The last row is inclusive: going from 10 rows to 7 removes rows 7 to 9, and growing from
        // 7 to 10 inserts the same range.
        beginRemoveRows({}, rows, rows_.size() - 1);
        rows_.resize(rows);
        endRemoveRows();
    } else {
        beginInsertRows({}, rows_.size(), rows - 1);
        QStringList empty;
        for (int c = 0; c < columns_; ++c) empty << QString();
        while (rows_.size() < rows) rows_.push_back(empty);
        endInsertRows();
    }
}

QString StringGridModel::cell(int column, int dataRow) const {
    if (source_) {
        // Checked here so that the callback never sees a cell outside the grid.
        if (dataRow < 0 || dataRow >= sourceRows_ || column < 0 || column >= columns_) return {};
        return source_(column, dataRow);
    }
    if (dataRow < 0 || dataRow >= rows_.size()) return {};
    return rows_[dataRow].value(column);
}

void StringGridModel::setCell(int column, int dataRow, const QString& text) {
    copyInRowSource();
    if (dataRow < 0 || dataRow >= rows_.size() || column < 0 || column >= columns_) return;
    rows_[dataRow][column] = text;
    const QModelIndex i = index(dataRow, column);
    emit dataChanged(i, i);
}

void StringGridModel::setRightAligned(int column, bool right) {
    if (column >= 0 && column < columns_) right_[column] = right;
}

StringGrid::StringGrid(const QString& name, int columns, QWidget* parent)
    : QTableView(parent), model_(new StringGridModel(columns, this)) {
    setObjectName(name);
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    setWordWrap(false);
}

QString StringGrid::cells(int column, int row) const {
    // Grid row 0 is the title, so grid row 1 is the model's data row 0.
    if (row == 0) return model_->title(column);
    return model_->cell(column, row - 1);
}

void StringGrid::setCells(int column, int row, const QString& text) {
    if (row == 0) {
        QStringList t;
        for (int c = 0; c < model_->columnCount(); ++c) t << model_->title(c);
        // Indexed directly: column must be one of the grid's columns.
        t[column] = text;
        model_->setTitles(t);
    } else {
        model_->setCell(column, row - 1, text);
    }
}

void StringGrid::autoSizeColumns() {
    // Measure at most a few hundred rows: exact for ordinary documents, fast on huge ones.
    const QFontMetrics fm(font());
    const int rows = model_->rowCount();
    // Whole division: up to 799 rows give step 1 and all are measured, while 1000 rows give step 2
    // and 500 measured.
    const int step = rows > 400 ? rows / 400 : 1;
    for (int c = 0; c < model_->columnCount(); ++c) {
        int w = horizontalHeader()->fontMetrics().horizontalAdvance(model_->title(c)) + 16;
        for (int r = 0; r < rows; r += step) w = std::max(w, fm.horizontalAdvance(model_->cell(c, r)) + 12);
        // The cap keeps one long text from pushing the other columns out of view.
        setColumnWidth(c, std::min(w, 600));
    }
}

} // namespace kivora
