#pragma once
// What a release offers: its version number and the signed manifest of its installer.
//
// Beside the version file the update server publishes setup-Kivora.manifest, three lines
//   version=0.64-1
//   size=<the installer's length in bytes>
//   sha256=<the installer's SHA-256, 64 hex digits>
// and its detached signature setup-Kivora.manifest.sig, made with the release key like
// the installer's:
//   openssl pkeyutl -sign -rawin -inkey release-key.pem -in setup-Kivora.manifest -out setup-Kivora.manifest.sig
// The manifest binds the installer's bytes to a version number under the release key, so
// an older installer with a valid signature of its own cannot be offered as an update.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kivora {

// Exactly 2 * byteCount hex digits (either case) as their byteCount raw bytes; nothing
// for any other text.
std::optional<std::string> decodeHex(std::string_view hex, std::size_t byteCount);

// Largest manifest accepted (a real one is under 120 bytes).
inline constexpr std::size_t kMaxManifestBytes = 1024;

// A version as the program writes its own: three decimal numbers, "major.minor-release"
// (0.63-4). Each number has 1 to 9 digits and no leading zero (a lone 0 is fine), so every
// version has exactly one spelling. Nothing when the text has any other form.
std::optional<std::array<std::uint32_t, 3>> parseVersion(std::string_view text);

// Compares two versions number by number (0.63-4 < 0.63-10 < 0.64-1): negative, zero or
// positive as a is older than, the same as or newer than b; nothing when either is malformed.
std::optional<int> compareVersions(std::string_view a, std::string_view b);

// The contents of setup-Kivora.manifest.
struct ReleaseManifest {
    std::string version;      // as parseVersion accepts it
    std::size_t size = 0;     // from 1 to kMaxInstallerBytes
    std::string sha256;       // the 32 raw digest bytes
};

// Parses a manifest strictly: exactly three lines, each "key=value" with the keys version,
// size and sha256 once each in any order; every line ends in LF or CR LF (the last one may
// end without). size is a decimal number without sign or leading zero, from 1 to
// kMaxInstallerBytes; sha256 is 64 hex digits (either case); version passes parseVersion.
// Nothing for anything else: blank lines, spaces, an unknown, missing or repeated key.
std::optional<ReleaseManifest> parseManifest(std::string_view bytes);

} // namespace kivora
