#include "update/Download.h"

#include "base/Files.h"
#include "base/LateLibrary.h"
#include "base/PrivateFolder.h"

#include <cerrno>
#include <curl/curl.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string_view>
#include <unistd.h>

namespace kivora {

namespace {

// The functions of libcurl a download uses. The library is opened at the
// first download rather than at every start (see LateLibrary).
struct CurlFunctions {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) init = nullptr;
    decltype(&curl_easy_setopt) setopt = nullptr;
    decltype(&curl_easy_perform) perform = nullptr;
    decltype(&curl_easy_getinfo) getinfo = nullptr;
    decltype(&curl_easy_cleanup) cleanup = nullptr;
};

// libcurl opened and initialised once; null when it cannot be loaded, and
// every download then fails as one that could not connect.
const CurlFunctions* curlFunctions() {
    static const CurlFunctions* const loaded = []() -> const CurlFunctions* {
        static LateLibrary library(KIVORA_CURL_SONAME);
        static CurlFunctions f;
        f.globalInit = library.function<decltype(f.globalInit)>("curl_global_init");
        f.init = library.function<decltype(f.init)>("curl_easy_init");
        f.setopt = library.function<decltype(f.setopt)>("curl_easy_setopt");
        f.perform = library.function<decltype(f.perform)>("curl_easy_perform");
        f.getinfo = library.function<decltype(f.getinfo)>("curl_easy_getinfo");
        f.cleanup = library.function<decltype(f.cleanup)>("curl_easy_cleanup");
        if (!f.globalInit || !f.init || !f.setopt || !f.perform || !f.getinfo || !f.cleanup) return nullptr;
        if (f.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
        return &f;
    }();
    return loaded;
}

struct CurlDeleter {
    const CurlFunctions* functions;
    void operator()(CURL* handle) const { functions->cleanup(handle); }
};

// The body collects in memory, so nothing reaches the file unless the status allows it.
struct Body {
    std::string bytes;
    std::size_t limit;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    const std::size_t length = size * count;
    if (length > body->limit - body->bytes.size()) return 0;  // over the limit: libcurl aborts
    body->bytes.append(data, length);
    return length;
}

// Replaces FileName by a new file holding bytes. The old entry (a file or a link) is
// removed, never followed; the new one is created exclusively, so a name that reappears
// in between makes the write fail instead of writing through it.
bool writeNewFile(const std::string& fileName, std::string_view bytes) {
    ::unlink(fileName.c_str());
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    FileDescriptor owner(fd);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::unlink(fileName.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The body of one completed GET with a status from 100 to 299; nothing otherwise.
std::optional<std::string> downloadBody(const std::string& URL, std::size_t maxBytes,
                                        const DownloadSettings& settings) {
    const CurlFunctions* const lib = curlFunctions();
    if (!lib) return std::nullopt;
    std::unique_ptr<CURL, CurlDeleter> curl(lib->init(), CurlDeleter{lib});
    if (!curl) return std::nullopt;
    CURL* c = curl.get();
    Body body{std::string(), maxBytes};

    bool ok = true;
    auto set = [&](CURLoption option, auto value) { ok = ok && lib->setopt(c, option, value) == CURLE_OK; };
    set(CURLOPT_URL, URL.c_str());
    set(CURLOPT_PROTOCOLS_STR, "https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!settings.caBundle.empty()) {
        set(CURLOPT_CAINFO, settings.caBundle.c_str());
        set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }
    set(CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");  // loopback never goes through a proxy
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_CONNECTTIMEOUT, settings.connectTimeoutSeconds);
    set(CURLOPT_TIMEOUT, settings.totalTimeoutSeconds);
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, settings.stallTimeoutSeconds);
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    set(CURLOPT_WRITEFUNCTION, &collect);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&body));
    if (!ok) return std::nullopt;

    // A transfer that did not complete (cut off, timed out, over the limit) is a failure
    // whatever status line came before it: half a file is never written.
    if (lib->perform(c) != CURLE_OK) return std::nullopt;
    long status = 0;
    if (lib->getinfo(c, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) return std::nullopt;
    if (status < 100 || status > 299) return std::nullopt;
    return std::move(body.bytes);
}

} // namespace

bool DownloadNaarBestand(const std::string& URL, const std::string& FileName, std::size_t maxBytes,
                         const DownloadSettings& settings) {
    const std::optional<std::string> body = downloadBody(URL, maxBytes, settings);
    return body && writeNewFile(FileName, *body);
}

bool DownloadNaarBestand(const std::string& URL, const PrivateFolder& folder, const std::string& name,
                         std::size_t maxBytes, const DownloadSettings& settings) {
    const std::optional<std::string> body = downloadBody(URL, maxBytes, settings);
    if (!body) return false;
    try {
        folder.writeFile(name, *body);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

} // namespace kivora
