/*
 * Builds the language dialog, refills its list at each showing and stores the user's choice in the
 * form's Settings.Language. Only the setting changes here; the main window compares it with the
 * former value after exec() returns and translates itself then.
 */
#include "app/ui/config.h"

#include "app/Translation.h"
#include "app/ui/Hoofd.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace kivora {

TFormConfig::TFormConfig(TForm1* form) : QDialog(form), form_(form) {
    setObjectName(QStringLiteral("FormConfig"));
    setWindowTitle(QStringLiteral("Settings ..."));
    setModal(true);
    setFixedSize(337, 43);

    Label1 = new QLabel(QStringLiteral("Language:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    CB_Language = new QComboBox(this);
    CB_Language->setObjectName(QStringLiteral("CB_Language"));
    CB_Language->setEditable(false);
    Label1->setBuddy(CB_Language);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->addWidget(Label1);
    row->addWidget(CB_Language, 1);

    // Only a choice by the user changes the language, not the filling of the list.
    connect(CB_Language, &QComboBox::activated, this,
            [this](int index) { form_->guard([&] { CB_LanguageSelect(index); }); });
}

void TFormConfig::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    form_->guard([this] { FormShow(); });
}

void TFormConfig::FormShow() {
    std::vector<std::string> errors;
    // Read again at each showing, with problems collected in errors. They are reported last, once
    // the list is filled and the current language selected.
    const std::vector<std::string> choices = languageChoices(form_->AppDir, errors);
    // Without this, a second showing would append every language again. Clearing and filling do
    // not emit activated, so the setting stays as it is.
    CB_Language->clear();
    // Each item keeps its line's bytes, so the code is taken from the file as written.
    for (const std::string& c : choices) CB_Language->addItem(QString::fromStdString(c), QByteArray::fromStdString(c));
    CB_Language->setCurrentIndex(preselectedLanguage(choices, form_->Settings.Language));
    for (const std::string& e : errors) form_->prompts().error(e);
}

void TFormConfig::CB_LanguageSelect(int index) {
    // Guards against -1, which stands for no item, and against an index past the end.
    if (index < 0 || index >= CB_Language->count()) return;
    form_->Settings.Language = languageCodeOf(CB_Language->itemData(index).toByteArray().toStdString());
}

} // namespace kivora
