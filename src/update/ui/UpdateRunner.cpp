#include "update/ui/UpdateRunner.h"

#include "base/ui/Controls.h"
#include "base/ui/FlagScope.h"
#include "base/ui/PaneHost.h"
#include "update/UpdateProcedure.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include <optional>

namespace kivora {

namespace {

// The procedure's screen on the window: the message boxes, Panel8 and the busy cursor.
class UpdatePanelScreen final : public UpdateScreen {
public:
    UpdatePanelScreen(Prompts& prompts, QFrame* panel) : prompts_(prompts), panel_(panel) {}

    void inform(const std::string& message) override { prompts_.information(message); }
    void showProgress() override {
        panel_->show();
        panel_->raise();
        busy_.emplace();
        QApplication::processEvents();
    }
    void hideProgress() override {
        panel_->hide();
        busy_.reset();
    }

private:
    Prompts& prompts_;
    QFrame* panel_;
    std::optional<BusyCursor> busy_;
};

} // namespace

UpdateRunner::UpdateRunner(PaneHost& host, QWidget* panelParent) : QObject(panelParent), host_(host) {
    panel8_ = panel("Panel8", panelParent, QColor(0x90, 0xEE, 0x90));  // light green
    panel8_->setFrameShape(QFrame::Box);
    auto* v = new QVBoxLayout(panel8_);
    v->setContentsMargins(16, 12, 16, 12);
    label37_ = label("Label37", QStringLiteral("UPDATING"), panel8_);
    setBold(label37_, 2.0);
    label37_->setAlignment(Qt::AlignCenter);
    label38_ = label("Label38", QStringLiteral("Searching/Fetching Updates ... This can take a while, please be patient "
                                               "and do not quit the application."), panel8_);
    setBold(label38_);
    label38_->setWordWrap(true);
    label38_->setAlignment(Qt::AlignCenter);
    v->addWidget(label37_);
    v->addWidget(label38_);
    panel8_->setFixedSize(520, 140);
    panel8_->hide();
}

bool UpdateRunner::DownloadNaarBestand(const std::string& URL, const std::string& FileName, std::size_t maxBytes) {
    return kivora::DownloadNaarBestand(URL, FileName, maxBytes, source_.download);
}

void UpdateRunner::MI_UpdatesClick(const PrivateFolder* tempFolder) {
    // The panel step lets pending events run; a second click arriving then is not a second check.
    if (running_) return;
    const FlagScope running(running_);
    UpdatePanelScreen screen(host_.prompts(), panel8_);
    if (!tempFolder) {
        screen.inform(kMsgUpdateFailed);  // nowhere safe to put the installer
        return;
    }
    if (runUpdateProcedure(source_, *tempFolder, screen))
        emit installerStarted();  // the window closes: settings saved, temporary PDF deleted
}

} // namespace kivora
