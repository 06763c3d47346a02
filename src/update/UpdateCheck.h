#pragma once
// The update check's data: where the release lies, the version file, the fixed messages.

#include "update/Download.h"
#include "update/Installer.h"

#include <string>
#include <string_view>

namespace kivora {

// Local copies in TempDir.
inline constexpr const char* kVersionFileName = "versie.veltra";
inline constexpr const char* kInstallerFileName = "setup-Kivora.exe";
inline constexpr const char* kSignatureFileName = "setup-Kivora.exe.sig";
inline constexpr const char* kManifestFileName = "setup-Kivora.manifest";
inline constexpr const char* kManifestSignatureFileName = "setup-Kivora.manifest.sig";
// Removed before the installer download; on a file system that ignores case it is the installer.
inline constexpr const char* kOldInstallerFileName = "setup-kivora.exe";

// True for the names above: the files an update check leaves in the temporary folder.
bool isUpdateFileName(std::string_view name);

// The messages of the update check: fixed Dutch texts, never translated.
inline constexpr const char* kMsgVersionDownloadFailed =
    "Downloaden versie gegevens niet gelukt.  Probeer het later opnieuw.";
inline constexpr const char* kMsgNoUpdateInformation = "Geen informatie gevonden ivm Updates";
inline constexpr const char* kMsgUpdateFailed = "Update procedure mislukt.  Probeer het later opnieuw";

// Where updates come from and how a verified installer is started.
struct UpdateSource {
    // UpdateBaseUrl: the release folder on the update server (HTTPS, path "/download/Kivora/").
    std::string baseUrl;
    // The trusted release key, 64 hex digits; empty (or malformed) refuses every update
    // before anything is downloaded.
    std::string publicKeyHex;
    DownloadSettings download;
    InstallerStarter starter = startDetached;

    // The values fixed in the build.
    static UpdateSource fromBuild();

    std::string versionUrl() const { return baseUrl + "1/versie.veltra"; }
    std::string installerUrl() const { return baseUrl + "1/setup-Kivora.exe"; }
    std::string signatureUrl() const { return baseUrl + "1/setup-Kivora.exe.sig"; }
    std::string manifestUrl() const { return baseUrl + "1/setup-Kivora.manifest"; }
    std::string manifestSignatureUrl() const { return baseUrl + "1/setup-Kivora.manifest.sig"; }
};

// The first two lines of the version file: the newest version and its description.
struct VersionInfo {
    std::string version;      // line 1, compared byte for byte
    std::string description;  // line 2; empty when the file has one line
};

// Splits the version file's bytes into lines (ending at CR, LF or CR LF) and keeps
// the first two; further lines are ignored.
VersionInfo parseVersionFile(std::string_view bytes);

// Reads and parses the version file (at most kMaxVersionFileBytes, never through a link);
// a relative path is opened in the folder of folderFd. Throws std::runtime_error when it
// cannot be read.
VersionInfo readVersionFile(const std::string& path, int folderFd = AT_FDCWD);

// True when version is this program's own version text, byte for byte.
bool isOwnVersion(std::string_view version);

// This program's own version text (KIVORA_VERSION_TEXT, "major.minor-release").
std::string_view ownVersion();

// "U gebruikt momenteel de laatste versie: " and the program's version.
std::string currentVersionMessage();

// The new-version message, its lines joined by CR characters.
std::string newVersionMessage(const VersionInfo& info);

} // namespace kivora
