#include "update/UpdateProcedure.h"

#include "base/PrivateFolder.h"

#include <optional>

namespace kivora {

namespace {

// Keeps the progress panel's state and takes it away on every way out.
class Progress {
public:
    explicit Progress(UpdateScreen& screen) : screen_(screen) {}
    ~Progress() { hide(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void show() {
        screen_.showProgress();
        shown_ = true;
    }
    void hide() {
        if (shown_) screen_.hideProgress();
        shown_ = false;
    }
    // A message never shows over the progress panel.
    void inform(const std::string& message) {
        hide();
        screen_.inform(message);
    }

private:
    UpdateScreen& screen_;
    bool shown_ = false;
};

// Fetches the manifest and its signature into the folder and checks them; nothing when
// either download or the check fails.
std::optional<ReleaseManifest> fetchManifest(const UpdateSource& source, const PrivateFolder& folder,
                                             const std::string& offeredVersion) {
    folder.remove(kManifestFileName);
    folder.remove(kManifestSignatureFileName);
    if (!DownloadNaarBestand(source.manifestUrl(), folder, kManifestFileName, kMaxManifestBytes, source.download) ||
        !DownloadNaarBestand(source.manifestSignatureUrl(), folder, kManifestSignatureFileName, kMaxSignatureBytes,
                             source.download))
        return std::nullopt;
    return verifyManifest(kManifestFileName, kManifestSignatureFileName, source.publicKeyHex, offeredVersion,
                          ownVersion(), folder.descriptor());
}

} // namespace

bool runUpdateProcedure(const UpdateSource& source, const PrivateFolder& folder, UpdateScreen& screen) {
    Progress progress(screen);
    // Without a key nothing could ever be installed: say so before fetching anything.
    if (!parsePublicKeyHex(source.publicKeyHex)) {
        progress.inform(kMsgUpdateFailed);
        return false;
    }

    folder.remove(kVersionFileName);
    if (!DownloadNaarBestand(source.versionUrl(), folder, kVersionFileName, kMaxVersionFileBytes, source.download)) {
        progress.inform(kMsgVersionDownloadFailed);
        return false;
    }
    if (!folder.isRegularFile(kVersionFileName)) {
        progress.inform(kMsgNoUpdateInformation);
        return false;
    }
    const VersionInfo newest = readVersionFile(kVersionFileName, folder.descriptor());
    if (isOwnVersion(newest.version)) {
        progress.inform(currentVersionMessage());
        return false;
    }
    // The version file is not signed: only a signed manifest naming the same, newer
    // version lets the procedure go on. Refused here, the user is never told an update
    // "will be installed".
    const std::optional<ReleaseManifest> manifest = fetchManifest(source, folder, newest.version);
    if (!manifest) {
        progress.inform(kMsgUpdateFailed);
        return false;
    }
    // Acknowledged, the installation goes ahead: the message offers no way back.
    progress.inform(newVersionMessage(newest));

    folder.remove(kOldInstallerFileName);
    folder.remove(kSignatureFileName);
    progress.show();

    // At most the announced size is accepted: a larger body fails the download.
    if (!DownloadNaarBestand(source.installerUrl(), folder, kInstallerFileName, manifest->size, source.download))
        return false;  // silently
    if (!folder.isRegularFile(kInstallerFileName)) {
        progress.inform(kMsgUpdateFailed);
        return false;
    }
    // Only an installer of the manifest's size and digest, carrying a valid signature of
    // the release key, runs. Its bytes are checked as read through one descriptor in the
    // private folder; nobody else can put anything in that folder, so starting it by its
    // path there starts the bytes that were checked.
    const bool verified =
        DownloadNaarBestand(source.signatureUrl(), folder, kSignatureFileName, kMaxSignatureBytes, source.download) &&
        verifyInstaller(kInstallerFileName, kSignatureFileName, source.publicKeyHex, *manifest, folder.descriptor());
    if (!verified) {
        folder.remove(kInstallerFileName);
        progress.inform(kMsgUpdateFailed);
        return false;
    }
    if (!source.starter || !source.starter(folder.pathOf(kInstallerFileName))) {
        progress.inform(kMsgUpdateFailed);
        return false;
    }
    folder.keepAtEnd();  // the installer may still read its own file after the program has ended
    progress.hide();
    return true;
}

} // namespace kivora
