#pragma once
// The about window (FormAbout).

#include <QDialog>
#include <functional>

class QLabel;

namespace kivora {

class TFormAbout final : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;  // the rule sets the checks use, with their versions

    // The caption of that line (translated through the main window).
    static constexpr const char* kRuleSetsCaption = "Checks with the rule sets:";

    // Address opened by a click on the picture or a label (set by DoUitgeverCheck).
    QString PublisherURL;
    // How an address is opened; the desktop's browser unless a test replaces it.
    std::function<void(const QString&)> openUrl;

    // "Checks with the rule sets: EN 16931 (…), PEPPOL BIS 3.0 (3.0.19)".
    QString ruleSetsText() const;

    // Click handler of the picture and the four labels: open PublisherURL.
    void Label3Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kivora
