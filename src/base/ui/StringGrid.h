#pragma once
// A grid of texts with a title row, backed by a model so that tens of thousands
// of rows cost no per-cell widgets. Row numbering follows the classic string
// grid: row 0 is the title row, rowCount() counts it.

#include <QAbstractTableModel>
#include <QTableView>
#include <QVector>

#include <functional>

namespace kivora {

class StringGridModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit StringGridModel(int columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setTitles(const QStringList& titles);
    QString title(int column) const { return titles_.value(column); }
    // Data rows only (the title row is not among them).
    void setDataRows(QVector<QStringList> rows);
    // Data rows read from elsewhere: a cell becomes text when it is shown or
    // asked for, so that tens of thousands of rows cost nothing until then.
    // The first change of the rows (and dataRows()) copies them all in.
    void setRowSource(int rows, std::function<QString(int column, int dataRow)> cell);
    void setDataRowCount(int rows);
    const QVector<QStringList>& dataRows() const {
        copyInRowSource();
        return rows_;
    }
    QString cell(int column, int dataRow) const;
    void setCell(int column, int dataRow, const QString& text);
    void setRightAligned(int column, bool right);

private:
    void copyInRowSource() const;
    int columns_;
    QStringList titles_;
    // The rows as text; while a row source is set they are read from it instead.
    mutable QVector<QStringList> rows_;
    mutable std::function<QString(int column, int dataRow)> source_;
    mutable int sourceRows_ = 0;
    QVector<bool> right_;
};

class StringGrid : public QTableView {
    Q_OBJECT
public:
    StringGrid(const QString& name, int columns, QWidget* parent = nullptr);

    // Row count including the title row (1 = titles only).
    int rowCount() const { return model_->rowCount() + 1; }
    void setRowCount(int rowsWithTitle) { model_->setDataRowCount(rowsWithTitle - 1); }
    int colCount() const { return model_->columnCount(); }
    // Row 0 is the title row.
    QString cells(int column, int row) const;
    void setCells(int column, int row, const QString& text);
    // Replaces every data row at once.
    void setDataRows(QVector<QStringList> rows) { model_->setDataRows(std::move(rows)); }
    void setRowSource(int rows, std::function<QString(int column, int dataRow)> cell) {
        model_->setRowSource(rows, std::move(cell));
    }
    const QVector<QStringList>& dataRows() const { return model_->dataRows(); }
    void setTitles(const QStringList& titles) { model_->setTitles(titles); }
    void setRightAligned(int column, bool right) { model_->setRightAligned(column, right); }
    // Sizes every column to its contents (sampled, so it stays fast on big grids).
    void autoSizeColumns();
    StringGridModel* gridModel() const { return model_; }

private:
    StringGridModel* model_;
};

} // namespace kivora
