#include "base/ui/Prompts.h"

#include <QFileDialog>
#include <QMessageBox>

namespace kivora {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
// Message texts separate their lines with CR (and sometimes CR LF); show each as a line break.
QString message(const std::string& s) {
    QString t = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}
} // namespace

void QtPrompts::information(const std::string& text) {
    QMessageBox::information(parent_, QStringLiteral("Veltra Kivora"), message(text));
}

bool QtPrompts::confirm(const std::string& text) {
    return QMessageBox::question(parent_, QStringLiteral("Veltra Kivora"), message(text),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void QtPrompts::error(const std::string& text) {
    QMessageBox::critical(parent_, QStringLiteral("Veltra Kivora"), message(text));
}

std::optional<std::string> QtPrompts::chooseOpenFile(const std::string& title, const std::string& filter) {
    const QString f = QFileDialog::getOpenFileName(parent_, q(title), QString(), q(filter));
    if (f.isEmpty()) return std::nullopt;
    return f.toStdString();
}

std::optional<std::string> QtPrompts::chooseSaveFile(const std::string& title, const std::string& filter,
                                                     const std::string& suggestedName) {
    // Replacing an existing file is not asked about, as the save commands expect.
    const QString f = QFileDialog::getSaveFileName(parent_, q(title), q(suggestedName), q(filter), nullptr,
                                                   QFileDialog::DontConfirmOverwrite);
    if (f.isEmpty()) return std::nullopt;
    return f.toStdString();
}

bool ScriptedPrompts::confirm(const std::string& text) {
    messages.push_back(text);
    if (answers.empty()) return true;
    const bool a = answers.front();
    answers.pop_front();
    return a;
}

std::optional<std::string> ScriptedPrompts::chooseOpenFile(const std::string&, const std::string&) {
    if (openFiles.empty()) return std::nullopt;
    auto f = openFiles.front();
    openFiles.pop_front();
    return f;
}

std::optional<std::string> ScriptedPrompts::chooseSaveFile(const std::string&, const std::string&,
                                                           const std::string&) {
    if (saveFiles.empty()) return std::nullopt;
    auto f = saveFiles.front();
    saveFiles.pop_front();
    return f;
}

} // namespace kivora
