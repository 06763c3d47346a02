#pragma once
// A plain-text label for status texts of any length: a text wider than the
// label is shown shortened with "…" and never widens the window; its whole
// text is the label's text (screen readers, tests) and its tooltip.

#include <QLabel>

namespace kivora {

class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(Qt::TextElideMode mode = Qt::ElideRight, QWidget* parent = nullptr);

    // Room for the ellipsis only: the layout, not the text, decides the width.
    QSize minimumSizeHint() const override;
    // The text as painted at the label's present width.
    QString shownText() const;
    bool isElided() const { return shownText() != text(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    // A tooltip request shows the whole text while it is shortened.
    bool event(QEvent* event) override;

private:
    int textWidth() const;
    Qt::TextElideMode mode_;
};

// A named ElidedLabel (name may be null) with the given text.
ElidedLabel* elidedLabel(const char* name, const QString& text, QWidget* parent, Qt::TextElideMode mode = Qt::ElideRight);

} // namespace kivora
