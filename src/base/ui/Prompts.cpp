/*
 * Two ways to answer the same questions. QtPrompts sends every message through showBox, which
 * normalises line breaks and forces plain text, and turns an empty file dialog result into no
 * value. ScriptedPrompts shows nothing: it records what was asked and takes its answers from the
 * front of queues filled beforehand, one per question, with a fixed answer once a queue is empty.
 */
#include "base/ui/Prompts.h"

#include <QFileDialog>
#include <QMessageBox>

namespace kivora {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
// Message texts separate their lines with CR (and sometimes CR LF); show each as a line break.
QString message(const std::string& s) {
    // Decoded as UTF-8 by length, so a zero byte inside the text does not end it.
    QString t = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    // The pairs must go first: with single CRs replaced first, "a\r\nb" would become two line
    // breaks instead of one.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}
// A box whose text is shown as plain text: messages carry document, file and
// server text, which must never render as markup or open links.
int showBox(QWidget* parent, QMessageBox::Icon icon, const std::string& text, QMessageBox::StandardButtons buttons,
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) {
    QMessageBox box(icon, QStringLiteral("Veltra Kivora"), message(text), buttons, parent);
    box.setTextFormat(Qt::PlainText);
    if (defaultButton != QMessageBox::NoButton) {
        box.setDefaultButton(defaultButton);
        // Escape and closing the box then give the same answer as Enter.
        box.setEscapeButton(defaultButton);
    }
    return box.exec();
}
} // namespace

void QtPrompts::information(const std::string& text) {
    showBox(parent_, QMessageBox::Information, text, QMessageBox::Ok);
}

bool QtPrompts::confirm(const std::string& text) {
    return showBox(parent_, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool QtPrompts::confirmDefaultNo(const std::string& text) {
    return showBox(parent_, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

void QtPrompts::error(const std::string& text) { showBox(parent_, QMessageBox::Critical, text, QMessageBox::Ok); }

std::optional<std::string> QtPrompts::chooseOpenFile(const std::string& title, const std::string& filter) {
    const QString f = QFileDialog::getOpenFileName(parent_, q(title), QString(), q(filter));
    // Qt returns an empty name when the dialog is cancelled.
    if (f.isEmpty()) return std::nullopt;
    return f.toStdString();
}

std::optional<std::string> QtPrompts::chooseSaveFile(const std::string& title, const std::string& filter,
                                                     const std::string& suggestedName) {
    // The dialog's own question before an existing file is chosen.
    const QString f = QFileDialog::getSaveFileName(parent_, q(title), q(suggestedName), q(filter));
    if (f.isEmpty()) return std::nullopt;
    return f.toStdString();
}

bool ScriptedPrompts::confirm(const std::string& text) {
    messages.push_back(text);
    // With no answer queued the question is taken as confirmed, so a script need only list answers
    // where a No matters.
    if (answers.empty()) return true;
    const bool a = answers.front();
    answers.pop_front();
    return a;
}

std::optional<std::string> ScriptedPrompts::chooseOpenFile(const std::string&, const std::string&) {
    if (openFiles.empty()) return std::nullopt;
    // A queued entry may itself be empty, which scripts a cancel between two chosen files.
    auto f = openFiles.front();
    openFiles.pop_front();
    return f;
}

std::optional<std::string> ScriptedPrompts::chooseSaveFile(const std::string&, const std::string&,
                                                           const std::string& suggestedName) {
    // Recorded before the queue is looked at, so a cancelled dialog leaves its suggested name too.
    suggestedSaveNames.push_back(suggestedName);
    if (saveFiles.empty()) return std::nullopt;
    auto f = saveFiles.front();
    saveFiles.pop_front();
    return f;
}

} // namespace kivora
