// Main window: the update check.
#include "app/ui/Hoofd.h"

#include "base/Files.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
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

void TForm1::setupUpdates() { connectHandler(MI_Updates, &TForm1::MI_UpdatesClick); }

bool TForm1::DownloadNaarBestand(const std::string& URL, const std::string& FileName, std::size_t maxBytes) {
    return kivora::DownloadNaarBestand(URL, FileName, maxBytes, updateSource.download);
}

void TForm1::MI_UpdatesClick() {
    // The panel step lets pending events run; a second click arriving then is not a second check.
    if (updateRunning) return;
    updateRunning = true;
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{updateRunning};

    const std::string versionFile = TempDir + kVersionFileName;
    const std::string installer = TempDir + kInstallerFileName;
    const std::string signature = TempDir + kSignatureFileName;

    deleteFileQuietly(versionFile);
    if (!DownloadNaarBestand(updateSource.versionUrl(), versionFile, kMaxVersionFileBytes)) {
        Panel8->hide();
        prompts().information(kMsgVersionDownloadFailed);
        return;
    }
    if (!isRegularFile(versionFile)) {
        Panel8->hide();
        prompts().information(kMsgNoUpdateInformation);
        return;
    }
    const VersionInfo newest = readVersionFile(versionFile);
    if (isOwnVersion(newest.version)) {
        prompts().information(currentVersionMessage());
        return;
    }
    // Acknowledged, the installation goes ahead: the message offers no way back.
    prompts().information(newVersionMessage(newest));

    deleteFileQuietly(TempDir + kOldInstallerFileName);
    deleteFileQuietly(signature);

    HideOnExit hidePanel(Panel8);
    Panel8->show();
    Panel8->raise();
    std::optional<BusyCursor> busy(std::in_place);
    QApplication::processEvents();

    if (!DownloadNaarBestand(updateSource.installerUrl(), installer)) return;  // silently
    if (!isRegularFile(installer)) {
        Panel8->hide();
        busy.reset();
        prompts().information(kMsgUpdateFailed);
        return;
    }
    // Only an installer carrying a valid signature of the release key runs. The signature
    // is fetched over HTTPS like the installer; the installer is checked as it lies in the
    // private TempDir and started from there without being fetched again.
    const bool verified = DownloadNaarBestand(updateSource.signatureUrl(), signature, kMaxSignatureBytes) &&
                          verifyInstaller(installer, signature, updateSource.publicKeyHex);
    if (!verified) {
        deleteFileQuietly(installer);
        Panel8->hide();
        busy.reset();
        prompts().information(kMsgUpdateFailed);
        return;
    }
    if (!updateSource.starter || !updateSource.starter(installer)) {
        Panel8->hide();
        busy.reset();
        prompts().information(kMsgUpdateFailed);
        return;
    }
    Panel8->hide();
    busy.reset();
    close();  // ends the program through FormClose: settings saved, temporary PDF deleted
}

} // namespace kivora
