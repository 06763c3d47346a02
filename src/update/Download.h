#pragma once
// One HTTPS GET into a file, on libcurl.

#include <cstddef>
#include <string>

namespace kivora {

class PrivateFolder;

// Limits and trust of one download. The defaults are what the program uses.
struct DownloadSettings {
    // PEM file of the certificates to trust; empty: the system's trusted certificates.
    std::string caBundle;
    // Give up when no connection is made within this many seconds.
    long connectTimeoutSeconds = 15;
    // Give up when the transfer moves less than one byte a second for this many seconds
    // (a server that accepts the connection and then stays silent).
    long stallTimeoutSeconds = 30;
    // Give up when the whole transfer takes longer than this.
    long totalTimeoutSeconds = 600;
};

// Largest body accepted by each download.
inline constexpr std::size_t kMaxVersionFileBytes = 64 * 1024;
inline constexpr std::size_t kMaxSignatureBytes = 4 * 1024;
inline constexpr std::size_t kMaxInstallerBytes = std::size_t{512} * 1024 * 1024;

// DownloadNaarBestand (download to file): one GET of URL, with no headers of our own.
// When the transfer completes with a status code from 100 to 299, the body, exactly as
// received, is written to FileName (an existing entry of that name is replaced; the new
// file is created exclusively, never through a link, readable by the user only) and the
// result is true. Anything else writes nothing and returns false: another status (a
// redirection is not followed), a failed connection, a server certificate that does not
// verify, a time-out, a body over maxBytes, a URL that is not HTTPS.
bool DownloadNaarBestand(const std::string& URL, const std::string& FileName, std::size_t maxBytes,
                         const DownloadSettings& settings = {});

// The same download into the file name of the private folder, written relative to
// the folder's descriptor (PrivateFolder::writeFile: whole or not at all, mode 0600).
bool DownloadNaarBestand(const std::string& URL, const PrivateFolder& folder, const std::string& name,
                         std::size_t maxBytes, const DownloadSettings& settings = {});

} // namespace kivora
