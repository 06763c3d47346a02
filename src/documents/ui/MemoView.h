#pragma once
// Memo2, the information memo: a read-only line view (black, silver text) that
// owns its lines. It takes hundreds of thousands of lines at once without
// building a rich-text document.

#include "documents/ui/DocumentView.h"

namespace kivora {

class MemoView final : public DocumentView {
    Q_OBJECT
public:
    explicit MemoView(QWidget* parent = nullptr);

    // Replaces every line; lines are separated by LF.
    void setPlainText(const QString& text);
    // Appends the lines of text after the existing ones.
    void appendPlainText(const QString& text);
    void appendLines(std::vector<std::string> lines);
    // Appends UTF-8 text whose lines each end with LF.
    void appendUtf8Lines(std::string_view text);
    QString toPlainText() const;
    void clear();
    bool isEmpty() const { return lines_.empty(); }
    std::size_t lineCount() const { return lines_.count(); }
    // Every line, copied; line(k) reads one without a copy.
    std::vector<std::string> lines() const { return lines_.lines(); }
    std::string_view line(std::size_t k) const { return lines_.line(k); }

private:
    DocumentText lines_;
};

} // namespace kivora
