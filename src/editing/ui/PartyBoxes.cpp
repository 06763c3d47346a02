#include "editing/ui/PartyBoxes.h"

#include "base/ui/Controls.h"
#include "base/ui/FlagScope.h"
#include "base/ui/PaneHost.h"
#include "editing/EditHistory.h"
#include "editing/PartyEdit.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPalette>
#include <QStyle>

#include <functional>

namespace kivora {

namespace {

// Reports leaving a party box: its focus moving elsewhere. A focus-out because
// the window itself was left (another program, a message box) or a popup
// opened (a menu) is not leaving the box.
class PartyBoxWatcher final : public QObject {
public:
    explicit PartyBoxWatcher(std::function<void(QObject*)> left) : left_(std::move(left)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) left_(watched);
        }
        return false;
    }

private:
    std::function<void(QObject*)> left_;
};

} // namespace

void showReadOnly(QLineEdit* box, bool readOnly) {
    box->setReadOnly(readOnly);
    QPalette p = box->palette();
    const QPalette normal = box->style() ? box->style()->standardPalette() : QPalette();
    p.setColor(QPalette::Base, readOnly ? normal.color(QPalette::Window) : normal.color(QPalette::Base));
    box->setPalette(p);
}

PartyBoxes::PartyBoxes(PaneHost& host, const std::array<QLineEdit*, 10>& boxes, DocumentText& text,
                       EditHistory& history)
    : host_(host), boxes_(boxes), text_(text), history_(history) {
    auto* watcher = new PartyBoxWatcher([this](QObject* left) {
        for (int n = 1; n <= 10; ++n)
            if (box(n) == left) guarded(host_.prompts(), [&] { partyBoxDone(n); });
    });
    watcher_.reset(watcher);
    for (int n = 1; n <= 10; ++n) {
        QLineEdit* b = box(n);
        shown_[static_cast<std::size_t>(n)] = b->text();
        b->installEventFilter(watcher);
        connect(b, &QLineEdit::returnPressed, watcher, [this, n] { guarded(host_.prompts(), [&] { partyBoxDone(n); }); });
        // The user's changes come with textEdited, just before their textChanged;
        // any other change (setText, clear) is the window showing a value.
        connect(b, &QLineEdit::textEdited, watcher, [this, n] {
            typed_[static_cast<std::size_t>(n)] = true;
            userChange_[static_cast<std::size_t>(n)] = true;
        });
        connect(b, &QLineEdit::textChanged, watcher, [this, n, b] {
            const auto k = static_cast<std::size_t>(n);
            if (userChange_[k]) {
                userChange_[k] = false;
                return;
            }
            shown_[k] = b->text();
            typed_[k] = false;
        });
    }
}

PartyBoxes::~PartyBoxes() = default;

void PartyBoxes::showValue(int editNumber, const QString& text) {
    QLineEdit* b = box(editNumber);
    b->setText(text);
    b->setModified(false);
    shown_[static_cast<std::size_t>(editNumber)] = text;
    typed_[static_cast<std::size_t>(editNumber)] = false;
}

void PartyBoxes::setWritable(bool writable) {
    for (int n = 1; n <= 10; ++n) showReadOnly(box(n), !writable);
}

void PartyBoxes::partyBoxDone(int editNumber) {
    if (running_) return;  // a message box of this handler moved the focus
    const FlagScope running(running_);
    QLineEdit* b = box(editNumber);
    typed_[static_cast<std::size_t>(editNumber)] = false;
    if (b->isReadOnly()) return;
    const QString shown = shown_[static_cast<std::size_t>(editNumber)];
    if (b->text() == shown) return;  // as shown: nothing to write, not even blanks to take out
    std::string typed = b->text().toStdString();
    if (editNumber == 5 || editNumber == 10) typed = normaliseVatNumber(typed);
    const QString typedText = fromUtf8(typed);
    if (typedText == shown) {
        // Back to what was shown (perhaps up to blanks of a VAT number): nothing to write.
        if (b->text() != shown) showValue(editNumber, shown);
        return;
    }
    PartyEditOutcome outcome;
    {
        const auto step = history_.step(text_);
        outcome = editPartyBox(text_, editNumber, shown.toStdString(), typed);
        if (outcome == PartyEditOutcome::Written) {
            step->undone = [this, editNumber, shown] { showValue(editNumber, shown); };
            step->redone = [this, editNumber, typedText] { showValue(editNumber, typedText); };
        }
    }
    switch (outcome) {
    case PartyEditOutcome::Written:
        showValue(editNumber, typedText);
        emit documentEdited();
        break;
    case PartyEditOutcome::PlaceNotFound: host_.prompts().information(host_.Vertaal(kPartyNotWritten)); break;
    case PartyEditOutcome::SeveralParts:
        host_.prompts().information(host_.Vertaal(kPartyAddressPartsWhat) + "; " + host_.Vertaal(kPartyAddressPartsHow));
        break;
    case PartyEditOutcome::Unchanged: break;
    }
}

void PartyBoxes::finishPendingPartyEdits() {
    for (int n = 1; n <= 10; ++n)
        if (typed_[static_cast<std::size_t>(n)]) guarded(host_.prompts(), [&] { partyBoxDone(n); });
}

} // namespace kivora
