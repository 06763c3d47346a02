#pragma once
// The settings window (FormConfig): the interface language, chosen from the
// language files beside the program. A choice takes effect at once; the window
// has no buttons and is closed with its close button.

#include <QDialog>

class QComboBox;
class QLabel;

namespace kivora {

class TForm1;

class TFormConfig final : public QDialog {
    Q_OBJECT
public:
    explicit TFormConfig(TForm1* form);

    QLabel* Label1;
    QComboBox* CB_Language;

    // Fills the language list and preselects the language in force (every showing).
    void FormShow();
    // The user chose an item: Settings.Language := its first two characters.
    void CB_LanguageSelect(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    TForm1* form_;
};

} // namespace kivora
