#pragma once
// The downloaded release: the Ed25519 checks of its manifest and installer, and the start.
//
// A release is signed with the publisher's Ed25519 key, for example
//   openssl pkeyutl -sign -rawin -inkey release-key.pem -in setup-Kivora.exe -out setup-Kivora.exe.sig
// and the .sig file (the 64 raw signature bytes) is published beside the installer, with
// the signed manifest that names its version, size and digest (update/Release.h). The
// program trusts one public key, fixed in the build as 64 hex digits (the 32 raw key bytes:
//   openssl pkey -in release-key.pem -pubout -outform DER | tail -c 32 | xxd -p -c 64).

#include "update/Release.h"

#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kivora {

// The 32 raw bytes of an Ed25519 public key written as 64 hex digits (either case);
// nothing when the text is empty or malformed.
std::optional<std::string> parsePublicKeyHex(std::string_view hex);

// True when signature is a valid Ed25519 signature of message under the 32-byte raw key.
bool verifyEd25519(std::string_view message, std::string_view signature, std::string_view rawPublicKey);

// The SHA-256 digest of bytes (32 raw bytes); nothing when the digest cannot be computed.
std::optional<std::string> sha256(std::string_view bytes);

// Checks the downloaded manifest before anything else of the release is fetched. The
// manifest and its signature file are each opened once, without following links, must be
// regular files of this user that nobody else can write, and are read whole; the manifest's
// bytes must carry a valid signature under publicKeyHex and then parse (parseManifest).
// Its version must be offeredVersion (the version file's first line) byte for byte and
// newer than runningVersion; the same or an older version, or a malformed one on either
// side, is refused. Nothing on every failure, including an empty or malformed key.
// Relative paths are opened in the folder of folderFd (openat), absolute ones as they are.
std::optional<ReleaseManifest> verifyManifest(const std::string& manifestPath, const std::string& signaturePath,
                                              std::string_view publicKeyHex, std::string_view offeredVersion,
                                              std::string_view runningVersion, int folderFd = AT_FDCWD);

// Checks the installer before anything runs it. The installer and its signature file are
// each opened once, without following links, must be regular files of this user that
// nobody else can write, and are read whole; the installer's bytes must have the size and
// SHA-256 digest the verified manifest gives and carry a valid signature under
// publicKeyHex. On success the installer becomes executable for the user only (mode 0700)
// and the result is true. Every failure, including an empty or malformed key, gives false.
// Relative paths are opened in the folder of folderFd, as for verifyManifest.
bool verifyInstaller(const std::string& installerPath, const std::string& signaturePath,
                     std::string_view publicKeyHex, const ReleaseManifest& expected, int folderFd = AT_FDCWD);

// Starts a verified installer; false when it cannot be started.
using InstallerStarter = std::function<bool(const std::string& path)>;

// The program's starter: runs path as a separate process in its own session, with no
// arguments and none of this program's open descriptors (standard input and output go to
// /dev/null), and does not wait for it. False when the system cannot run the file (for
// example a Windows .exe here, or a script whose interpreter is missing).
bool startDetached(const std::string& path);

} // namespace kivora
