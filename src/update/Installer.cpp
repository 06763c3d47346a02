#include "update/Installer.h"

#include "base/Files.h"
#include "base/LateLibrary.h"
#include "update/Download.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kivora {

namespace {

int openNoFollow(int folderFd, const std::string& path) {
    return ::openat(folderFd, path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
}

// Reads a whole file of this user through its descriptor (opened without following links).
// Nothing when it is not a regular file owned by the user, can be written by others, is
// larger than limit, or cannot be read.
std::optional<std::string> readOwnFile(const FileDescriptor& fd, std::size_t limit) {
    if (fd.get() < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 || static_cast<std::size_t>(st.st_size) > limit)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        done += static_cast<std::size_t>(n);
    }
    char extra;
    if (::read(fd.get(), &extra, 1) != 0) return std::nullopt;  // grew while read: not what was checked
    return bytes;
}

// The functions of libcrypto the checks use. The library is opened at the
// first check rather than at every start (see LateLibrary).
struct CryptoFunctions {
    decltype(&EVP_PKEY_new_raw_public_key) newRawPublicKey = nullptr;
    decltype(&EVP_PKEY_free) freeKey = nullptr;
    decltype(&EVP_MD_CTX_new) newContext = nullptr;
    decltype(&EVP_MD_CTX_free) freeContext = nullptr;
    decltype(&EVP_DigestVerifyInit) verifyInit = nullptr;
    decltype(&EVP_DigestVerify) verify = nullptr;
    decltype(&EVP_Digest) digest = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
    decltype(&ERR_clear_error) clearError = nullptr;
};

// libcrypto opened once; null when it cannot be loaded, and every signature
// and digest then fails: nothing is installed.
const CryptoFunctions* cryptoFunctions() {
    static const CryptoFunctions* const loaded = []() -> const CryptoFunctions* {
        static LateLibrary library(KIVORA_CRYPTO_SONAME);
        static CryptoFunctions f;
        f.newRawPublicKey = library.function<decltype(f.newRawPublicKey)>("EVP_PKEY_new_raw_public_key");
        f.freeKey = library.function<decltype(f.freeKey)>("EVP_PKEY_free");
        f.newContext = library.function<decltype(f.newContext)>("EVP_MD_CTX_new");
        f.freeContext = library.function<decltype(f.freeContext)>("EVP_MD_CTX_free");
        f.verifyInit = library.function<decltype(f.verifyInit)>("EVP_DigestVerifyInit");
        f.verify = library.function<decltype(f.verify)>("EVP_DigestVerify");
        f.digest = library.function<decltype(f.digest)>("EVP_Digest");
        f.sha256 = library.function<decltype(f.sha256)>("EVP_sha256");
        f.clearError = library.function<decltype(f.clearError)>("ERR_clear_error");
        if (!f.newRawPublicKey || !f.freeKey || !f.newContext || !f.freeContext || !f.verifyInit || !f.verify ||
            !f.digest || !f.sha256 || !f.clearError)
            return nullptr;
        return &f;
    }();
    return loaded;
}

} // namespace

std::optional<std::string> parsePublicKeyHex(std::string_view hex) { return decodeHex(hex, 32); }

bool verifyEd25519(std::string_view message, std::string_view signature, std::string_view rawPublicKey) {
    if (rawPublicKey.size() != 32 || signature.size() != 64) return false;
    const CryptoFunctions* const lib = cryptoFunctions();
    if (!lib) return false;
    std::unique_ptr<EVP_PKEY, decltype(lib->freeKey)> key(
        lib->newRawPublicKey(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(rawPublicKey.data()),
                             32),
        lib->freeKey);
    std::unique_ptr<EVP_MD_CTX, decltype(lib->freeContext)> context(lib->newContext(), lib->freeContext);
    bool valid = false;
    // Ed25519 signs the message itself, in one pass: no separate digest.
    if (key && context && lib->verifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1)
        valid = lib->verify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
    lib->clearError();
    return valid;
}

std::optional<std::string> sha256(std::string_view bytes) {
    const CryptoFunctions* const lib = cryptoFunctions();
    if (!lib) return std::nullopt;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const bool ok = lib->digest(bytes.data(), bytes.size(), digest, &length, lib->sha256(), nullptr) == 1;
    lib->clearError();
    if (!ok || length != 32) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::optional<ReleaseManifest> verifyManifest(const std::string& manifestPath, const std::string& signaturePath,
                                              std::string_view publicKeyHex, std::string_view offeredVersion,
                                              std::string_view runningVersion, int folderFd) {
    const auto key = parsePublicKeyHex(publicKeyHex);
    if (!key) return std::nullopt;
    const FileDescriptor signatureFd(openNoFollow(folderFd, signaturePath));
    const auto signature = readOwnFile(signatureFd, kMaxSignatureBytes);
    const FileDescriptor manifestFd(openNoFollow(folderFd, manifestPath));
    const auto bytes = readOwnFile(manifestFd, kMaxManifestBytes);
    // Nothing of the manifest is looked at before its signature holds.
    if (!signature || !bytes || !verifyEd25519(*bytes, *signature, *key)) return std::nullopt;
    auto manifest = parseManifest(*bytes);
    if (!manifest || manifest->version != offeredVersion) return std::nullopt;
    const auto order = compareVersions(manifest->version, runningVersion);
    if (!order || *order <= 0) return std::nullopt;  // the same or an older release: never installed
    return manifest;
}

bool verifyInstaller(const std::string& installerPath, const std::string& signaturePath,
                     std::string_view publicKeyHex, const ReleaseManifest& expected, int folderFd) {
    const auto key = parsePublicKeyHex(publicKeyHex);
    if (!key) return false;  // a build without a trusted key runs no installer
    const FileDescriptor signatureFd(openNoFollow(folderFd, signaturePath));
    const auto signature = readOwnFile(signatureFd, kMaxSignatureBytes);
    if (!signature) return false;
    const FileDescriptor installerFd(openNoFollow(folderFd, installerPath));
    const auto installer = readOwnFile(installerFd, std::min(expected.size, kMaxInstallerBytes));
    if (!installer || installer->size() != expected.size || sha256(*installer) != expected.sha256 ||
        !verifyEd25519(*installer, *signature, *key))
        return false;
    return ::fchmod(installerFd.get(), 0700) == 0;
}

bool startDetached(const std::string& path) {
    // Everything the children use is prepared before fork: between fork and exec only
    // async-signal-safe calls are made.
    const char* const file = path.c_str();
    char* const argv[] = {const_cast<char*>(file), nullptr};
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return false;

    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        // The middle process only forks again and ends, so the installer is adopted by
        // init and this program never has to reap it.
        const pid_t grandchild = ::fork();
        if (grandchild != 0) {
            if (grandchild < 0) {
                const int error = errno;
                (void)!::write(report[1], &error, sizeof error);
            }
            ::_exit(0);
        }
        ::setsid();
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &standard, nullptr);
        const int devNull = ::open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            ::dup2(devNull, 0);
            ::dup2(devNull, 1);
            ::dup2(devNull, 2);
        }
        // Keep only the report pipe (close-on-exec) above the standard three.
        int reportFd = report[1];
        if (reportFd != 3) {
            if (::dup3(reportFd, 3, O_CLOEXEC) >= 0) reportFd = 3;
        }
        if (reportFd == 3) {
            if (::close_range(4, ~0U, 0) != 0)
                for (int fd = 4; fd < 65536; ++fd) ::close(fd);
        } else {
            // 3 could not be taken over: close everything else individually.
            for (int fd = 3; fd < 65536; ++fd)
                if (fd != reportFd) ::close(fd);
        }
        ::execve(file, argv, environ);
        const int error = errno;
        (void)!::write(reportFd, &error, sizeof error);
        ::_exit(127);
    }

    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Empty when exec succeeded (the pipe closed on exec), else the error number.
    int error = 0;
    ssize_t n;
    do {
        n = ::read(report[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    return n == 0;
}

} // namespace kivora
