#pragma once
// A throwaway HTTPS server on 127.0.0.1 for the update tests.
//
// The test makes its own certificate authority and a server certificate for 127.0.0.1
// with the openssl command, and a second authority that signs nothing (a client trusting
// only that one does not trust the server). Python's http.server, wrapped in ssl, serves
// the files of a folder the test fills:
//   NAME            answered 200 with the file's bytes
//   NAME.redirect   answered 301 with Location: the file's text
//   NAME.stall      answered 200 after sleeping the file's seconds (at most 10)
//   anything else   answered 404
// Every request's path is appended to a log beside the folder (requests()), so a test can
// tell what reached the server.
// The server listens on loopback only, handles at most 500 requests, and ends by itself
// after its lifetime or as soon as its standard input closes (when the test stops it or
// ends). Ed25519 release keys are made in memory with libcrypto.

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kivora::testing {

namespace fs = std::filesystem;

inline const char* const kServerScript = R"PY(
import http.server, os, ssl, sys, threading, time

cert, key, root, lifetime, log = sys.argv[1], sys.argv[2], os.path.realpath(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
log_lock = threading.Lock()
MAX_REQUESTS = 500
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)

def read(path):
    with open(path, "rb") as f:
        return f.read()

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    def log_message(self, *args):
        pass
    def reply(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def do_GET(self):
        with log_lock, open(log, "a") as f:
            f.write(self.path + "\n")
        target = os.path.realpath(os.path.join(root, self.path.split("?", 1)[0].lstrip("/")))
        if not target.startswith(root + os.sep):
            return self.reply(404, b"outside")
        if os.path.isfile(target + ".redirect"):
            return self.reply(301, b"moved", [("Location", read(target + ".redirect").decode().strip())])
        if os.path.isfile(target + ".stall"):
            time.sleep(min(10.0, float(read(target + ".stall"))))
            return self.reply(200, b"late")
        if os.path.isfile(target):
            return self.reply(200, read(target))
        return self.reply(404, b"not found")

class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    requests = 0
    def process_request(self, request, client_address):
        self.requests += 1
        super().process_request(request, client_address)
    def finish_request(self, request, client_address):
        request.settimeout(15)
        with context.wrap_socket(request, server_side=True) as tls:
            self.RequestHandlerClass(tls, client_address, self)
    def handle_error(self, request, client_address):
        pass

server = Server(("127.0.0.1", 0), Handler)
server.timeout = 0.2
stop = threading.Event()
def watch_stdin():
    sys.stdin.buffer.read()
    stop.set()
threading.Thread(target=watch_stdin, daemon=True).start()
print(server.server_address[1], flush=True)
deadline = time.monotonic() + lifetime
while not stop.is_set() and time.monotonic() < deadline and server.requests < MAX_REQUESTS:
    server.handle_request()
server.server_close()
)PY";

// Runs a program (looked up on PATH) with arguments, no shell; true when it exits with 0.
inline bool runQuietly(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

inline std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A port on 127.0.0.1 where nothing listens (taken, then released).
inline int closedLoopbackPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(s);
    return ntohs(addr.sin_port);
}

// True when this system hands Windows executables ("MZ" files) to an emulator through
// binfmt_misc; then such a file does start, and tests expecting a refusal do not apply.
inline bool windowsExecutablesRunHere() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc/sys/fs/binfmt_misc", ec)) {
        const std::string text = readBytes(entry.path());
        if (text.find("enabled") == 0 && text.find("magic 4d5a") != std::string::npos) return true;
    }
    return false;
}

// An Ed25519 key pair in memory, signing like `openssl pkeyutl -sign -rawin`.
class ReleaseKey {
public:
    ReleaseKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free) {
        if (!key_) throw std::runtime_error("Ed25519 key generation failed");
    }
    std::string publicKeyHex() const {
        unsigned char raw[32];
        std::size_t len = sizeof raw;
        EVP_PKEY_get_raw_public_key(key_.get(), raw, &len);
        static const char* digits = "0123456789abcdef";
        std::string hex;
        for (std::size_t i = 0; i < len; ++i) {
            hex += digits[raw[i] >> 4];
            hex += digits[raw[i] & 15];
        }
        return hex;
    }
    std::string sign(const std::string& message) const {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        std::string signature(64, '\0');
        std::size_t len = signature.size();
        if (EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
            EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &len,
                           reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1)
            throw std::runtime_error("Ed25519 signing failed");
        return signature;
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
};

// The SHA-256 digest of bytes as 64 lower-case hex digits.
inline std::string sha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return hex;
}

// setup-Kivora.manifest as a publisher writes it for installer at version.
inline std::string releaseManifest(const std::string& version, const std::string& installer) {
    return "version=" + version + "\nsize=" + std::to_string(installer.size()) + "\nsha256=" + sha256Hex(installer) +
           "\n";
}

class LoopbackHttps {
public:
    // Makes the certificates in folder and starts the server; throws when either fails.
    explicit LoopbackHttps(const fs::path& folder, double lifetimeSeconds = 300) : folder_(folder) {
        fs::create_directories(folder_ / "www");
        makeCertificates();
        start(lifetimeSeconds);
    }
    ~LoopbackHttps() { stop(); }
    LoopbackHttps(const LoopbackHttps&) = delete;
    LoopbackHttps& operator=(const LoopbackHttps&) = delete;

    int port() const { return port_; }
    std::string origin() const { return "https://127.0.0.1:" + std::to_string(port_); }
    // The update folder as the program addresses it: origin + "/download/Kivora/".
    std::string baseUrl() const { return origin() + "/download/Kivora/"; }
    std::string trustedCa() const { return (folder_ / "ca.pem").string(); }
    std::string otherCa() const { return (folder_ / "other-ca.pem").string(); }

    // Serves bytes at the URL path (e.g. "/download/Kivora/1/versie.veltra").
    void put(const std::string& urlPath, const std::string& bytes) { writeBytes(file(urlPath), bytes); }
    // No longer served: the path answers 404.
    void remove(const std::string& urlPath) { fs::remove(file(urlPath)); }
    void redirect(const std::string& urlPath, const std::string& location) {
        writeBytes(file(urlPath).string() + ".redirect", location);
    }
    void stall(const std::string& urlPath, int seconds) {
        writeBytes(file(urlPath).string() + ".stall", std::to_string(seconds));
    }
    // Nothing served any more: every path answers 404; the request log starts afresh.
    void clear() {
        fs::remove_all(folder_ / "www");
        fs::create_directories(folder_ / "www");
        fs::remove(requestLog());
    }
    // The paths requested since the server started or was last cleared, in order.
    std::vector<std::string> requests() const {
        std::vector<std::string> paths;
        const std::string text = readBytes(requestLog());
        for (std::size_t pos = 0, end; (end = text.find('\n', pos)) != std::string::npos; pos = end + 1)
            paths.push_back(text.substr(pos, end - pos));
        return paths;
    }

    void stop() {
        if (pid_ <= 0) return;
        ::close(stdin_);  // the server sees the end of its input and ends
        for (int i = 0; i < 50; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    fs::path requestLog() const { return folder_ / "requests.log"; }
    fs::path file(const std::string& urlPath) {
        const fs::path p = folder_ / "www" / urlPath.substr(urlPath.find_first_not_of('/'));
        fs::create_directories(p.parent_path());
        return p;
    }

    void makeCertificates() {
        const std::string f = folder_.string() + "/";
        auto makeCa = [&](const std::string& name, const std::string& subject) {
            return runQuietly({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                               "-nodes", "-keyout", f + name + ".key", "-out", f + name + ".pem", "-days", "2",
                               "-subj", subject, "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                               "keyUsage=critical,keyCertSign,cRLSign"});
        };
        writeBytes(folder_ / "server.ext",
                   "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n"
                   "subjectAltName=IP:127.0.0.1\n");
        const bool ok =
            makeCa("ca", "/CN=Kivora test CA") && makeCa("other-ca", "/CN=Kivora untrusted CA") &&
            runQuietly({"openssl", "req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                        "-keyout", f + "server.key", "-out", f + "server.csr", "-subj", "/CN=127.0.0.1"}) &&
            runQuietly({"openssl", "x509", "-req", "-in", f + "server.csr", "-CA", f + "ca.pem", "-CAkey", f + "ca.key",
                        "-set_serial", "2", "-days", "2", "-extfile", f + "server.ext", "-out", f + "server.pem"});
        if (!ok) throw std::runtime_error("openssl could not make the test certificates");
    }

    void start(double lifetimeSeconds) {
        const fs::path script = folder_ / "server.py";
        writeBytes(script, kServerScript);
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        // The system's interpreter (Debian's python3 package) when present: a wrapper found
        // first on PATH may take seconds to start.
        const std::string python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
        std::vector<std::string> args = {python, "-I", script.string(), (folder_ / "server.pem").string(),
                                         (folder_ / "server.key").string(), (folder_ / "www").string(),
                                         std::to_string(lifetimeSeconds), requestLog().string()};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        const int rc = posix_spawnp(&pid_, python.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        stdin_ = in[1];
        if (rc != 0) {
            pid_ = -1;
            ::close(out[0]);
            throw std::runtime_error("python3 could not be started");
        }
        // The first line of output is the port; wait at most 20 seconds for it.
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p{out[0], POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0) continue;
            char buffer[64];
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            line.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(out[0]);
        port_ = std::atoi(line.c_str());
        if (port_ <= 0) {
            stop();
            throw std::runtime_error("the test HTTPS server did not start");
        }
    }

    fs::path folder_;
    pid_t pid_ = -1;
    int stdin_ = -1;
    int port_ = 0;
};

} // namespace kivora::testing
