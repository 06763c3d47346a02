#include "update/ui/UpdateRunner.h"

#include "app/Files.h"
#include "base/ui/Controls.h"
#include "base/ui/FlagScope.h"
#include "base/ui/PaneHost.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include <optional>
#include <sys/stat.h>

namespace kivora {

namespace {

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Hides a widget on every way out of a scope.
class HideOnExit {
public:
    explicit HideOnExit(QWidget* widget) : widget_(widget) {}
    ~HideOnExit() { widget_->hide(); }
    HideOnExit(const HideOnExit&) = delete;
    HideOnExit& operator=(const HideOnExit&) = delete;

private:
    QWidget* widget_;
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

void UpdateRunner::MI_UpdatesClick(const std::string& TempDir) {
    // The panel step lets pending events run; a second click arriving then is not a second check.
    if (running_) return;
    const FlagScope running(running_);
    Prompts& prompts = host_.prompts();

    const std::string versionFile = TempDir + kVersionFileName;
    const std::string installer = TempDir + kInstallerFileName;
    const std::string signature = TempDir + kSignatureFileName;

    deleteFileQuietly(versionFile);
    if (!DownloadNaarBestand(source_.versionUrl(), versionFile, kMaxVersionFileBytes)) {
        panel8_->hide();
        prompts.information(kMsgVersionDownloadFailed);
        return;
    }
    if (!isRegularFile(versionFile)) {
        panel8_->hide();
        prompts.information(kMsgNoUpdateInformation);
        return;
    }
    const VersionInfo newest = readVersionFile(versionFile);
    if (isOwnVersion(newest.version)) {
        prompts.information(currentVersionMessage());
        return;
    }
    // Acknowledged, the installation goes ahead: the message offers no way back.
    prompts.information(newVersionMessage(newest));

    deleteFileQuietly(TempDir + kOldInstallerFileName);
    deleteFileQuietly(signature);

    HideOnExit hidePanel(panel8_);
    panel8_->show();
    panel8_->raise();
    std::optional<BusyCursor> busy(std::in_place);
    QApplication::processEvents();

    // Every failure after the download: the panel and the busy cursor go, then the message.
    const auto failed = [&] {
        panel8_->hide();
        busy.reset();
        prompts.information(kMsgUpdateFailed);
    };
    if (!DownloadNaarBestand(source_.installerUrl(), installer)) return;  // silently
    if (!isRegularFile(installer)) return failed();
    // Only an installer carrying a valid signature of the release key runs. The signature
    // is fetched over HTTPS like the installer; the installer is checked as it lies in the
    // private TempDir and started from there without being fetched again.
    const bool verified = DownloadNaarBestand(source_.signatureUrl(), signature, kMaxSignatureBytes) &&
                          verifyInstaller(installer, signature, source_.publicKeyHex);
    if (!verified) {
        deleteFileQuietly(installer);
        return failed();
    }
    if (!source_.starter || !source_.starter(installer)) return failed();
    panel8_->hide();
    busy.reset();
    emit installerStarted();  // the window closes: settings saved, temporary PDF deleted
}

} // namespace kivora
