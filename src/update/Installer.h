#pragma once
// The downloaded installer: its Ed25519 signature check and its start.
//
// A release is signed with the publisher's Ed25519 key, for example
//   openssl pkeyutl -sign -rawin -inkey release-key.pem -in setup-Kivora.exe -out setup-Kivora.exe.sig
// and the .sig file (the 64 raw signature bytes) is published beside the installer. The
// program trusts one public key, fixed in the build as 64 hex digits (the 32 raw key bytes:
//   openssl pkey -in release-key.pem -pubout -outform DER | tail -c 32 | xxd -p -c 64).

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

// Checks the installer before anything runs it. The installer and its signature file are
// each opened once, without following links, must be regular files of this user that
// nobody else can write, and are read whole; the installer's bytes must carry a valid
// signature under publicKeyHex. On success the installer becomes executable for the user
// only (mode 0700) and the result is true. Every failure, including an empty or malformed
// key, gives false.
bool verifyInstaller(const std::string& installerPath, const std::string& signaturePath,
                     std::string_view publicKeyHex);

// Starts a verified installer; false when it cannot be started.
using InstallerStarter = std::function<bool(const std::string& path)>;

// The program's starter: runs path as a separate process in its own session, with no
// arguments and none of this program's open descriptors (standard input and output go to
// /dev/null), and does not wait for it. False when the system cannot run the file (for
// example a Windows .exe here, or a script whose interpreter is missing).
bool startDetached(const std::string& path);

} // namespace kivora
