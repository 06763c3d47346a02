#include "update/UpdateProcedure.h"

#include "base/Files.h"

#include <optional>
#include <sys/stat.h>

namespace kivora {

namespace {

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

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

// Fetches the manifest and its signature into tempDir and checks them; nothing when
// either download or the check fails.
std::optional<ReleaseManifest> fetchManifest(const UpdateSource& source, const std::string& tempDir,
                                             const std::string& offeredVersion) {
    const std::string manifest = tempDir + kManifestFileName;
    const std::string signature = tempDir + kManifestSignatureFileName;
    deleteFileQuietly(manifest);
    deleteFileQuietly(signature);
    if (!DownloadNaarBestand(source.manifestUrl(), manifest, kMaxManifestBytes, source.download) ||
        !DownloadNaarBestand(source.manifestSignatureUrl(), signature, kMaxSignatureBytes, source.download))
        return std::nullopt;
    return verifyManifest(manifest, signature, source.publicKeyHex, offeredVersion, ownVersion());
}

} // namespace

bool runUpdateProcedure(const UpdateSource& source, const std::string& tempDir, UpdateScreen& screen) {
    Progress progress(screen);
    // Without a key nothing could ever be installed: say so before fetching anything.
    if (!parsePublicKeyHex(source.publicKeyHex)) {
        progress.inform(kMsgUpdateFailed);
        return false;
    }

    const std::string versionFile = tempDir + kVersionFileName;
    const std::string installer = tempDir + kInstallerFileName;
    const std::string signature = tempDir + kSignatureFileName;

    deleteFileQuietly(versionFile);
    if (!DownloadNaarBestand(source.versionUrl(), versionFile, kMaxVersionFileBytes, source.download)) {
        progress.inform(kMsgVersionDownloadFailed);
        return false;
    }
    if (!isRegularFile(versionFile)) {
        progress.inform(kMsgNoUpdateInformation);
        return false;
    }
    const VersionInfo newest = readVersionFile(versionFile);
    if (isOwnVersion(newest.version)) {
        progress.inform(currentVersionMessage());
        return false;
    }
    // The version file is not signed: only a signed manifest naming the same, newer
    // version lets the procedure go on. Refused here, the user is never told an update
    // "will be installed".
    const std::optional<ReleaseManifest> manifest = fetchManifest(source, tempDir, newest.version);
    if (!manifest) {
        progress.inform(kMsgUpdateFailed);
        return false;
    }
    // Acknowledged, the installation goes ahead: the message offers no way back.
    progress.inform(newVersionMessage(newest));

    deleteFileQuietly(tempDir + kOldInstallerFileName);
    deleteFileQuietly(signature);
    progress.show();

    // At most the announced size is accepted: a larger body fails the download.
    if (!DownloadNaarBestand(source.installerUrl(), installer, manifest->size, source.download))
        return false;  // silently
    if (!isRegularFile(installer)) {
        progress.inform(kMsgUpdateFailed);
        return false;
    }
    // Only an installer of the manifest's size and digest, carrying a valid signature of
    // the release key, runs. It is checked as it lies in the private tempDir and started
    // from there without being fetched again.
    const bool verified =
        DownloadNaarBestand(source.signatureUrl(), signature, kMaxSignatureBytes, source.download) &&
        verifyInstaller(installer, signature, source.publicKeyHex, *manifest);
    if (!verified) {
        deleteFileQuietly(installer);
        progress.inform(kMsgUpdateFailed);
        return false;
    }
    if (!source.starter || !source.starter(installer)) {
        progress.inform(kMsgUpdateFailed);
        return false;
    }
    progress.hide();
    return true;
}

} // namespace kivora
