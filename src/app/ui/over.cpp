/*
 * Shows the about window and opens the publisher's page on a left click on its picture or one of
 * its texts. The constructor creates the labels through one helper that installs this dialog as
 * their event filter; eventFilter turns a left button release into Label3Click, which calls
 * openUrl. Version and rule sets are filled in by showEvent, not by the constructor, so they are
 * current at each showing.
 */
#include "app/ui/over.h"

#include "base/ui/PaneHost.h"
#include "checks/Check.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace kivora {

namespace {
const QColor kSkyBlue(0xA6, 0xCA, 0xF0);
}

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("About Veltra Kivora"));
    setModal(true);
    setFixedSize(745, 193);
    setAutoFillBackground(true);
    QPalette pal = palette();
    // Child labels inherit this palette, so the light text on the dark ground needs no setting per
    // label. The ground itself is painted because autoFillBackground is on.
    pal.setColor(QPalette::Window, QColor(0, 0, 36));
    pal.setColor(QPalette::WindowText, kSkyBlue);
    setPalette(pal);

    auto make = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextFormat(Qt::PlainText);
        // A plain QLabel has no clicked signal, so the dialog watches the label's mouse events
        // itself.
        l->installEventFilter(this);
        return l;
    };
    Image1 = make("Image1");
    Image1->setFixedSize(166, 168);
    Image1->setScaledContents(true);
    Image1->setCursor(Qt::PointingHandCursor);
    Label1 = make("Label1");
    Label1->setText(QStringLiteral("Veltra Kivora"));
    QFont bold = Label1->font();
    bold.setBold(true);
    // Relative to the default font, so the title grows with the user's setting: 10 pt becomes 14
    // pt.
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    Label1->setFont(bold);
    Label2 = make("Label2");
    Label5 = make("Label5");
    Label5->setWordWrap(true);
    Label5->setCursor(Qt::PointingHandCursor);
    Label4 = make("Label4");
    Label4->setWordWrap(true);
    Label4->setCursor(Qt::PointingHandCursor);
    Label3 = make("Label3");
    Label3->setWordWrap(true);
    Label3->setCursor(Qt::PointingHandCursor);
    Label3->setText(QStringLiteral(
        "It enables viewing of UBL/PePPoL files (as well as the embedded PDF).  The PDF can be opened in the "
        "default PDF-application or saved in an external PDF-document.\nYou can also view the XML code.\n\n"
        "Made by the Kivora developers for " KIVORA_PUBLISHER_NAME ", with Qt, expat and MuPDF."));

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    text->addWidget(Label1);
    text->addWidget(Label2);
    text->addWidget(Label5);
    text->addWidget(Label4);
    text->addWidget(Label3);
    text->addStretch(1);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(16);
    row->addWidget(Image1, 0, Qt::AlignTop);
    row->addLayout(text, 1);

    // Kept in a member rather than called directly, so the way a link is opened can be replaced
    // without touching the click handling.
    openUrl = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
}

void TFormAbout::Label3Click() {
    // Does nothing when no opener is set or the address is empty.
    if (openUrl && !PublisherURL.isEmpty()) openUrl(PublisherURL);
}

QString TFormAbout::ruleSetsText() const {
    std::string caption = kRuleSetsCaption;
    // The caption is translated only if the parent is a PaneHost. With another parent, or none,
    // the cast gives null and the caption stays as it is in the source.
    if (auto* host = dynamic_cast<PaneHost*>(parentWidget())) caption = host->Vertaal(caption);
    std::string sets;
    for (const RuleSet* s : builtRuleSets())
        sets += (sets.empty() ? "" : ", ") + std::string(s->name()) + " (" + std::string(s->version()) + ")";
    return QString::fromStdString(caption + " " + sets);
}

void TFormAbout::showEvent(QShowEvent* event) {
    Label2->setText(QStringLiteral("Version " KIVORA_VERSION_TEXT));
    // Built at each showing, so a language chosen since the last one is used for the caption.
    Label5->setText(ruleSetsText());
    QDialog::showEvent(event);
}

bool TFormAbout::eventFilter(QObject* watched, QEvent* event) {
    // The type is tested first because the cast to QMouseEvent is valid only for a mouse event.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        (watched == Image1 || watched == Label1 || watched == Label2 || watched == Label3 || watched == Label4 ||
         watched == Label5)) {
        Label3Click();
        // Marks the release as handled, so the label does not get it, even when no page was
        // opened. Other events go on to QDialog.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kivora
