#pragma once
// The Checks tab: the verdict, a filter, and one row per finding (severity,
// rule, business term, message, where). A finding activated (double-click,
// Enter) is handed to the window, which shows its element. Every text is
// plain text: document data never turns into markup.

#include "checks/Check.h"
#include "checks/ReportHtml.h"
#include "base/ui/ElidedLabel.h"

#include <QAbstractTableModel>
#include <QLabel>
#include <QWidget>

#include <optional>

class QComboBox;
class QSortFilterProxyModel;
class QToolButton;
class QTreeView;

namespace kivora {

// The findings as rows; column 0 carries the severity as Qt::UserRole
// ("error", "warning") for the filter, every column a sort key as kSortRole.
class FindingsModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kSortRole = Qt::UserRole + 1;
    explicit FindingsModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    void setFindings(std::vector<Finding> findings);
    void setTranslate(ReportTranslate translate);
    const std::vector<Finding>& findings() const { return findings_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString tr8(const std::string& text) const;
    std::vector<Finding> findings_;
    ReportTranslate translate_;
};

// The verdict in the window's status strip, shortened to the room it has: a
// label that opens the Checks tab when clicked.
class VerdictLabel final : public ElidedLabel {
    Q_OBJECT
public:
    explicit VerdictLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class ChecksPanel final : public QWidget {
    Q_OBJECT
public:
    enum class Filter { All, Errors, Warnings };

    ChecksPanel(ReportTranslate translate, QWidget* parent = nullptr);

    // A finished check of the document (or why it was not checked); detail is
    // the XML reader's or the system's message for a document not checked.
    void showReport(CheckReport report, std::string detail);
    // A check is under way (the verdict says so; the list keeps the last findings).
    void showChecking();
    // No document: no verdict, no findings.
    void clear();
    bool hasReport() const { return hasReport_; }
    const CheckReport& report() const { return report_; }
    const std::string& detail() const { return detail_; }

    // The verdict in words, as the panel and the status strip show it (empty: no document).
    QString verdictText() const;
    // Green for valid, red for invalid, none (the default colour) otherwise.
    std::optional<QColor> verdictColour() const;

    void setFilter(Filter filter);
    // Re-captions the panel in the interface language.
    void retranslate();
    void setPdfExportEnabled(bool enabled);

    QLabel* verdictLabel() const { return verdict_; }
    QComboBox* filterBox() const { return filter_; }
    QTreeView* list() const { return list_; }
    QToolButton* pdfButton() const { return pdf_; }
    QToolButton* jsonButton() const { return json_; }
    // The finding shown in a row of the list (as it is sorted and filtered).
    const Finding* findingAt(int row) const;
    int shownRows() const;

signals:
    void findingActivated(const kivora::Finding& finding);
    void exportPdfRequested();
    void exportJsonRequested();

private:
    QString tr8(const char* text) const;
    void refreshVerdict();
    void showDetail(int row);  // the finding in a row of the list, in full under it

    ReportTranslate translate_;
    CheckReport report_;
    std::string detail_;
    bool hasReport_ = false;
    bool checking_ = false;
    QLabel* verdict_;
    QComboBox* filter_;
    QTreeView* list_;
    FindingsModel* model_;
    QSortFilterProxyModel* proxy_;
    QToolButton* pdf_;
    QToolButton* json_;
    QLabel* findingDetail_;
};

} // namespace kivora
