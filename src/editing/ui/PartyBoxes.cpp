#include "editing/ui/PartyBoxes.h"

#include "base/ui/Controls.h"
#include "base/ui/FlagScope.h"
#include "base/ui/PaneHost.h"
#include "editing/PartyEdit.h"

#include <QFocusEvent>
#include <QLineEdit>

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

PartyBoxes::PartyBoxes(PaneHost& host, const std::array<QLineEdit*, 10>& boxes, DocumentText& text)
    : host_(host), boxes_(boxes), text_(text) {
    auto* watcher = new PartyBoxWatcher([this](QObject* left) {
        for (int n = 1; n <= 10; ++n)
            if (box(n) == left) guarded(host_.prompts(), [&] { partyBoxDone(n); });
    });
    watcher_.reset(watcher);
    for (int n = 1; n <= 10; ++n) {
        QLineEdit* b = box(n);
        b->installEventFilter(watcher);
        connect(b, &QLineEdit::returnPressed, watcher, [this, n] { guarded(host_.prompts(), [&] { partyBoxDone(n); }); });
        connect(b, &QLineEdit::textEdited, watcher, [this, n] { typed_[static_cast<std::size_t>(n)] = true; });
    }
}

PartyBoxes::~PartyBoxes() = default;

void PartyBoxes::partyBoxDone(int editNumber) {
    if (running_) return;  // a message box of this handler moved the focus
    const FlagScope running(running_);
    QLineEdit* b = box(editNumber);
    typed_[static_cast<std::size_t>(editNumber)] = false;
    std::string text = b->text().toStdString();
    if (editNumber == 5 || editNumber == 10) {
        text = normaliseVatNumber(text);
        b->setText(fromUtf8(text));
    }
    const PartyEditResult result = editPartyBox(text_, editNumber, text);
    if (result.changed) emit documentEdited();
    if (!result.complete) host_.prompts().information(kPartyEditMessage);
}

void PartyBoxes::finishPendingPartyEdits() {
    for (int n = 1; n <= 10; ++n)
        if (typed_[static_cast<std::size_t>(n)]) guarded(host_.prompts(), [&] { partyBoxDone(n); });
}

} // namespace kivora
