#pragma once
// The "PDF copy" section of the Checks tab: whether the invoice's key values
// appear in the text of its PDF copy, one row per value (term, the value as
// the XML gives it, "found on page n" or "not found in the PDF"). A found row
// activated (double-click, Enter) is handed to the window, which shows the
// place on the page.

#include <QGroupBox>

#include <functional>
#include <memory>
#include <string>

class QLabel;
class QTreeWidget;

namespace kivora {

struct ComparedTerm;
struct PdfComparison;

class PdfComparePanel final : public QGroupBox {
    Q_OBJECT
public:
    using Translate = std::function<std::string(const std::string&)>;
    explicit PdfComparePanel(Translate translate, QWidget* parent = nullptr);
    ~PdfComparePanel() override;

    void showComparing();                  // a comparison is under way (the rows of the last one go)
    void showComparison(PdfComparison c);  // a finished comparison
    // No document: an empty section. (It is always there, so that a result
    // coming in never changes the window's layout.)
    void clear();
    const PdfComparison* comparison() const { return comparison_.get(); }  // null: none (yet)
    bool comparing() const { return comparing_; }

    // "PDF copy: 2 values not found" when a comparison found some values
    // missing; empty otherwise.
    QString verdictText() const;
    void retranslate();

    QLabel* statusLabel() const { return status_; }
    QTreeWidget* list() const { return list_; }
    // The term a row of the list shows (rows in the comparison's order).
    const ComparedTerm* termAt(int row) const;

signals:
    void termActivated(int row);

private:
    QString tr8(const std::string& text) const;
    void fill();

    Translate translate_;
    std::unique_ptr<PdfComparison> comparison_;
    bool comparing_ = false;
    QLabel* status_;
    QTreeWidget* list_;
};

} // namespace kivora
