/*
 * Checks the update path from the bottom up: parsing the version file and the manifest, verifying
 * signatures, downloading over HTTPS, the whole procedure, and starting the installer. The parsing
 * and signature tests work on strings or on files in a folder of their own. The download and
 * procedure tests share one loopback server per suite, whose content and request log are cleared
 * before each test. The procedure tests replace the real starter by one that records the file's
 * bytes, so no installer runs there; a separate test starts real scripts. Release keys are
 * generated per test, so what is signed here verifies under no other key.
 */
#include "base/PrivateFolder.h"
#include "update/Download.h"
#include "update/Installer.h"
#include "update/Release.h"
#include "update/UpdateCheck.h"
#include "update/UpdateProcedure.h"

#include "LoopbackHttps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

using namespace kivora;
using namespace kivora::testing;
namespace fs = std::filesystem;

namespace {

// The process id in the name keeps parallel test processes apart, while a second call with the
// same name in one process returns the same path, emptied. Permissions are set explicitly because
// create_directories is subject to the umask; the result is exactly 0700.
fs::path freshFolder(const std::string& name) {
    const fs::path p = fs::path(::testing::TempDir()) / (name + "-" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    fs::permissions(p, fs::perms::owner_all, fs::perm_options::replace);
    return p;
}

// Uses lstat, so for a link it reports the link's own mode, not that of the file behind it. The
// struct starts zeroed, so a missing path yields 0 and fails a comparison with 0600 or 0700.
mode_t modeOf(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    // Drops the file type bits: a regular file with st_mode 0100600 gives 0600.
    return st.st_mode & 07777;
}

} // namespace

// ---- the version file and the messages ----

TEST(UpdateVersionFile, FirstTwoLinesWithEveryLineEnd) {
    struct Case {
        std::string bytes, version, description;
    };
    // CR LF counts as one line end, but CR CR as two: "0.64-1\r\rblank second line" therefore has
    // an empty second line and the text is on the ignored third. Nothing is trimmed, so the blank
    // in "0.63-4 " stays part of the version, and a leading line end makes the version empty
    // instead of being skipped.
    const Case cases[] = {
        {"", "", ""},
        {"0.63-4", "0.63-4", ""},
        {"0.63-4\n", "0.63-4", ""},
        {"0.64-1\r\nBetter PDF preview\r\nignored\r\n", "0.64-1", "Better PDF preview"},
        {"0.64-1\rcr only\rignored", "0.64-1", "cr only"},
        {"0.64-1\nlf only", "0.64-1", "lf only"},
        {"0.64-1\r\rblank second line", "0.64-1", ""},
        {"0.64-1\n\r\nthird", "0.64-1", ""},
        {"0.63-4 \nblank after the version", "0.63-4 ", "blank after the version"},
        {"\n0.64-1", "", "0.64-1"},
    };
    for (const Case& c : cases) {
        const VersionInfo v = parseVersionFile(c.bytes);
        EXPECT_EQ(v.version, c.version) << c.bytes;
        EXPECT_EQ(v.description, c.description) << c.bytes;
    }
}

TEST(UpdateVersionFile, OwnVersionIsComparedByteForByte) {
    EXPECT_TRUE(isOwnVersion("0.63-4"));
    // Each of these differs from the running version by a blank, a control character or a digit,
    // or is empty. A parser that leaves such a character in the version thus makes the file count
    // as another version.
    for (const char* other : {"0.63-4 ", " 0.63-4", "0.63-5", "0.63-4\t", "", "0.63-4\r"})
        EXPECT_FALSE(isOwnVersion(other)) << other;
    EXPECT_EQ(currentVersionMessage(), "U gebruikt momenteel de laatste versie: 0.63-4");
    // Even empty fields leave the frame of the message intact. Line breaks in it are bare CR
    // characters, so comparing with \n would fail.
    EXPECT_EQ(newVersionMessage({"", ""}), "Nieuwe versie gevonden: \r\r> \r\rDeze zal worden geinstalleerd");
    EXPECT_EQ(newVersionMessage({"0.64-1", "Faster"}),
              "Nieuwe versie gevonden: 0.64-1\r\r> Faster\r\rDeze zal worden geinstalleerd");
}

TEST(UpdateVersionFile, ReadsOnlyTheHeadOfALongFileAndNeverThroughALink) {
    const fs::path dir = freshFolder("kivora-versionfile");
    writeBytes(dir / "versie.veltra", "0.64-1\r\n" + std::string(200000, 'x'));
    const VersionInfo v = readVersionFile((dir / "versie.veltra").string());
    EXPECT_EQ(v.version, "0.64-1");
    // The first line with its CR LF takes 8 bytes, so a read that stops at the limit leaves the
    // limit minus 8 for the description. The x's go well past that, which shows the file was cut
    // and not refused.
    EXPECT_EQ(v.description.size(), kMaxVersionFileBytes - 8);
    fs::create_symlink(dir / "versie.veltra", dir / "link");
    // The link points to the very file that was read successfully above, so the exception can only
    // come from the link itself.
    EXPECT_THROW(readVersionFile((dir / "link").string()), std::runtime_error);
    EXPECT_THROW(readVersionFile((dir / "missing").string()), std::runtime_error);
    fs::remove_all(dir);
}

TEST(UpdateSource, BuildSettingsAddressTheReleaseFolderOverHttps) {
    const UpdateSource s = UpdateSource::fromBuild();
    ASSERT_EQ(s.baseUrl.rfind("https://", 0), 0u) << s.baseUrl;
    // Must be an ASSERT: with a shorter address the subtraction below would wrap around and substr
    // would throw. 17 is the length of "/download/Kivora/".
    ASSERT_GE(s.baseUrl.size(), 17u);
    EXPECT_EQ(s.baseUrl.substr(s.baseUrl.size() - 17), "/download/Kivora/");
    EXPECT_EQ(s.versionUrl(), s.baseUrl + "1/versie.veltra");
    EXPECT_EQ(s.installerUrl(), s.baseUrl + "1/setup-Kivora.exe");
    EXPECT_EQ(s.signatureUrl(), s.baseUrl + "1/setup-Kivora.exe.sig");
    EXPECT_EQ(s.manifestUrl(), s.baseUrl + "1/setup-Kivora.manifest");
    EXPECT_EQ(s.manifestSignatureUrl(), s.baseUrl + "1/setup-Kivora.manifest.sig");
    // A build may come without a key, but a key that is present must be well formed. A mistyped
    // one would otherwise show up only as an update that is refused.
    EXPECT_TRUE(s.publicKeyHex.empty() || parsePublicKeyHex(s.publicKeyHex).has_value());
}

// ---- versions and the manifest ----

TEST(UpdateRelease, VersionsCompareNumberByNumberAndMalformedOnesCompareNot) {
    struct Case {
        const char *a, *b;
        std::optional<int> order;
    };
    // The parts are compared as numbers: 4 is below 10 in "0.63-4" and "0.63-10", where a text
    // comparison would say the opposite. Parts of nine digits are accepted and one of ten is not;
    // leading zeros, signs, blanks and missing or extra parts are malformed. One malformed side is
    // enough for no order, and two equal malformed strings are not equal versions either.
    const Case cases[] = {
        {"0.63-4", "0.63-4", 0},
        {"0.63-4", "0.63-10", -1},
        {"0.63-10", "0.64-1", -1},
        {"0.64-1", "0.63-4", 1},
        {"0.50-1", "0.63-4", -1},
        {"1.0-0", "0.99-99", 1},
        {"0.9-1", "0.10-1", -1},
        {"999999999.999999999-999999999", "999999999.999999999-999999998", 1},
        {"0.64-1", "0.64", std::nullopt},
        {"0.063-4", "0.63-4", std::nullopt},
        {"0.63-04", "0.63-4", std::nullopt},
        {"0.63.4", "0.63-4", std::nullopt},
        {"0.63-4-1", "0.63-4", std::nullopt},
        {"0.63-4 ", "0.63-4", std::nullopt},
        {"+0.63-4", "0.63-4", std::nullopt},
        {"0.-4", "0.63-4", std::nullopt},
        {"1000000000.0-0", "0.63-4", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
        // Swapping the arguments must negate the order, and a missing order must stay missing.
        // This also puts the malformed string on the right-hand side without separate rows.
        const std::optional<int> reversed = c.order ? std::optional<int>(-*c.order) : std::nullopt;
        EXPECT_EQ(compareVersions(c.b, c.a), reversed) << c.b << " vs " << c.a;
    }
}

TEST(UpdateRelease, ManifestParsesOnlyItsThreeKeysOnceEach) {
    const std::string hex = sha256Hex("installer");
    // The parsed manifest carries the digest as 32 raw bytes, not as the 64 hex digits of its
    // line, so the expected value is decoded first.
    const std::string digest = *decodeHex(hex, 32);
    const std::string upper = [&] {
        std::string u = hex;
        std::transform(u.begin(), u.end(), u.begin(), [](unsigned char c) { return std::toupper(c); });
        return u;
    }();
    // The size is 9 because "installer", the text hashed above, has nine letters. The parser sees
    // no installer, though, so rows may combine this digest with another size.
    const std::string version = "version=0.64-1", size = "size=9", sha = "sha256=" + hex;
    const std::string limit = std::to_string(kMaxInstallerBytes);
    struct Case {
        std::string bytes;
        bool valid;
        // The default serves the rows that use size=9; only the row at the upper limit sets its
        // own.
        std::size_t size = 9;
    };
    // The order of the keys is free and the last line end may be missing, but a blank line is
    // refused wherever it stands. Unlike in the version file, a lone CR is no line end here, so a
    // digest followed by only "\r" is out of form. The size may equal kMaxInstallerBytes but not
    // exceed it, and the twenty-three digit size guards against overflow that wraps to a small
    // number.
    const Case cases[] = {
        {version + "\n" + size + "\n" + sha + "\n", true},
        {version + "\n" + size + "\n" + sha, true},
        {version + "\r\n" + size + "\r\n" + sha + "\r\n", true},
        {sha + "\n" + version + "\n" + size + "\n", true},
        {version + "\nsize=" + limit + "\n" + sha + "\n", true, kMaxInstallerBytes},
        {version + "\n" + size + "\nsha256=" + upper + "\n", true},
        // not three lines of the three keys
        {"", false},
        {version + "\n" + size + "\n", false},
        {version + "\n" + size + "\n" + sha + "\n\n", false},
        {version + "\n\n" + size + "\n" + sha + "\n", false},
        {version + "\n" + version + "\n" + sha + "\n", false},
        {version + "\n" + size + "\n" + sha + "\n" + size + "\n", false},
        {version + "\n" + size + "\n" + sha + "\nsigner=me\n", false},
        {version + "\n" + size + "\nsha512=" + hex + "\n", false},
        {version + "\n" + size + "\n" + sha + "\r", false},
        {version + "\r" + size + "\n" + sha + "\n", false},
        {version + "\n" + size + "\n" + sha + "\n\r\n", false},
        {"\xef\xbb\xbf" + version + "\n" + size + "\n" + sha + "\n", false},
        {"Version=0.64-1\n" + size + "\n" + sha + "\n", false},
        {"version = 0.64-1\n" + size + "\n" + sha + "\n", false},
        {version + " \n" + size + "\n" + sha + "\n", false},
        {version + "\n" + size + "\n" + sha + " \n", false},
        // values out of form
        {"version=0.64\n" + size + "\n" + sha + "\n", false},
        {"version=\n" + size + "\n" + sha + "\n", false},
        {version + "\nsize=0\n" + sha + "\n", false},
        {version + "\nsize=09\n" + sha + "\n", false},
        {version + "\nsize=+9\n" + sha + "\n", false},
        {version + "\nsize=-9\n" + sha + "\n", false},
        {version + "\nsize=0x9\n" + sha + "\n", false},
        {version + "\nsize=\n" + sha + "\n", false},
        {version + "\nsize=" + std::to_string(kMaxInstallerBytes + 1) + "\n" + sha + "\n", false},
        {version + "\nsize=99999999999999999999999\n" + sha + "\n", false},
        {version + "\n" + size + "\nsha256=" + hex.substr(1) + "\n", false},
        {version + "\n" + size + "\nsha256=" + hex + "0\n", false},
        {version + "\n" + size + "\nsha256=" + hex.substr(1) + "g\n", false},
        {version + "\n" + size + "\nsha256=" + hex + "=\n", false},
    };
    for (const Case& c : cases) {
        const auto m = parseManifest(c.bytes);
        ASSERT_EQ(m.has_value(), c.valid) << c.bytes;
        if (!m) continue;
        EXPECT_EQ(m->version, "0.64-1");
        EXPECT_EQ(m->size, c.size);
        // Holds for the row with upper-case digits too: both spellings decode to the same bytes.
        EXPECT_EQ(m->sha256, digest);
    }
}

// ---- the signature ----

TEST(UpdateSignature, PublicKeyHex) {
    const std::string good(64, 'a');
    EXPECT_EQ(parsePublicKeyHex(good), std::string(32, '\xaa'));
    // Mixed case is accepted. The expected string needs its explicit length of 2, since it starts
    // with a zero byte and would otherwise be empty.
    EXPECT_EQ(parsePublicKeyHex("00FF" + std::string(60, '0')).value().substr(0, 2), std::string("\x00\xff", 2));
    // 66 digits are an even number, yet one byte too many. The last two have the right length of
    // 64, so only the "g" or the blank can be the reason for refusing them.
    for (const std::string& bad : {std::string(), std::string(63, 'a'), std::string(66, 'a'), std::string(63, 'a') + "g",
                                  " " + std::string(63, 'a')})
        EXPECT_FALSE(parsePublicKeyHex(bad).has_value()) << bad;
}

TEST(UpdateSignature, OnlyTheSignedBytesUnderTheTrustedKeyVerify) {
    const ReleaseKey key, other;
    const std::string raw = *parsePublicKeyHex(key.publicKeyHex());
    // The length is given because of the zero byte after \x90: 4 bytes of header and 9 letters
    // make 13. Without it the message would end after three bytes and the test would no longer
    // cover binary content.
    const std::string message = std::string("MZ\x90\0installer", 13);
    const std::string signature = key.sign(message);
    EXPECT_TRUE(verifyEd25519(message, signature, raw));

    std::string flipped = message;
    // A single changed bit must be enough, here in the message and below in the signature.
    flipped[5] ^= 1;
    std::string badSignature = signature;
    badSignature[10] ^= 1;
    EXPECT_FALSE(verifyEd25519(flipped, signature, raw));
    EXPECT_FALSE(verifyEd25519(message + "x", signature, raw));
    EXPECT_FALSE(verifyEd25519(message, badSignature, raw));
    // An Ed25519 signature has exactly 64 bytes. Both 63 and 65 are refused, so a signature file
    // that gained a line end from an editor does not verify.
    EXPECT_FALSE(verifyEd25519(message, signature.substr(0, 63), raw));
    EXPECT_FALSE(verifyEd25519(message, signature + "\n", raw));
    EXPECT_FALSE(verifyEd25519(message, other.sign(message), raw));
    EXPECT_FALSE(verifyEd25519(message, signature, *parsePublicKeyHex(other.publicKeyHex())));
    EXPECT_FALSE(verifyEd25519(message, signature, ""));
}

TEST(UpdateSignature, InstallerCheckReadsOwnRegularFilesAndMakesThemUserExecutable) {
    const fs::path dir = freshFolder("kivora-installer-check");
    const ReleaseKey key;
    const std::string installer = (dir / "setup-Kivora.exe").string();
    const std::string sig = (dir / "setup-Kivora.exe.sig").string();
    const std::string body("installer bytes\r\n\x00\xff", 19);
    const ReleaseManifest manifest = *parseManifest(releaseManifest("0.64-1", body));
    // Both files are removed first because writing over them would keep an old mode, or follow a
    // link left in the installer's place. The mode is then set to 0600, so that a later 0700 can
    // only come from the check.
    auto lay = [&](const std::string& bytes, const std::string& signature) {
        fs::remove(installer);
        fs::remove(sig);
        writeBytes(installer, bytes);
        fs::permissions(installer, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
        writeBytes(sig, signature);
    };

    lay(body, key.sign(body));
    // The refusals come before the success on the same files: the mode must still be 0600 after
    // them and become 0700 only when key, signature and manifest all match. With the order
    // reversed, a refusal that sets the executable bit would go unnoticed.
    EXPECT_FALSE(verifyInstaller(installer, sig, "", manifest));  // a build without a key refuses everything
    EXPECT_FALSE(verifyInstaller(installer, sig, ReleaseKey().publicKeyHex(), manifest));
    EXPECT_EQ(modeOf(installer), 0600u);
    EXPECT_TRUE(verifyInstaller(installer, sig, key.publicKeyHex(), manifest));
    EXPECT_EQ(modeOf(installer), 0700u);

    lay(body, key.sign(body + "x"));
    EXPECT_FALSE(verifyInstaller(installer, sig, key.publicKeyHex(), manifest));
    EXPECT_EQ(modeOf(installer), 0600u);

    // Validly signed bytes that are not the ones the manifest announces: longer, shorter,
    // or of the same length with another digest.
    std::string sameLength = body;
    sameLength[0] = 'I';
    // Each variant is signed with the right key, so the signature cannot be what refuses it. The
    // variants have 20, 18 and 19 bytes against the 19 announced; the last differs only in its
    // first letter and is caught by the digest alone.
    for (const std::string& other : {body + "x", body.substr(1), sameLength}) {
        lay(other, key.sign(other));
        EXPECT_FALSE(verifyInstaller(installer, sig, key.publicKeyHex(), manifest)) << other;
        EXPECT_EQ(modeOf(installer), 0600u);
    }

    lay(body, key.sign(body));
    EXPECT_FALSE(verifyInstaller(installer, (dir / "missing.sig").string(), key.publicKeyHex(), manifest));
    // Turns 0600 into 0620. Bytes and signature still match, but a file that others may write
    // could change after the check, so it is refused.
    fs::permissions(installer, fs::perms::group_write, fs::perm_options::add);
    EXPECT_FALSE(verifyInstaller(installer, sig, key.publicKeyHex(), manifest));

    // A link in the installer's place is not followed, even to a validly signed file.
    lay(body, key.sign(body));
    fs::rename(installer, dir / "elsewhere");
    fs::create_symlink(dir / "elsewhere", installer);
    EXPECT_FALSE(verifyInstaller(installer, sig, key.publicKeyHex(), manifest));
    fs::remove_all(dir);
}

TEST(UpdateSignature, ManifestCountsOnlySignedForTheOfferedVersionAboveTheRunningOne) {
    const fs::path dir = freshFolder("kivora-manifest-check");
    const ReleaseKey key;
    const std::string manifest = (dir / "setup-Kivora.manifest").string();
    const std::string sig = (dir / "setup-Kivora.manifest.sig").string();
    const std::string text = releaseManifest("0.64-1", "installer");
    writeBytes(manifest, text);
    writeBytes(sig, key.sign(text));
    // The signature covers the manifest's text as it lies in the file, so changing a line end or
    // the order of the lines calls for a new signature.
    const std::string k = key.publicKeyHex();

    const auto accepted = verifyManifest(manifest, sig, k, "0.64-1", "0.63-4");
    ASSERT_TRUE(accepted.has_value());
    EXPECT_EQ(accepted->size, 9u);
    // 0.64-1 is above 0.63-10 although 1 is below 10: the earlier parts decide first.
    EXPECT_TRUE(verifyManifest(manifest, sig, k, "0.64-1", "0.63-10").has_value());

    struct Case {
        const char* what;
        std::string key, offered, running;
    };
    // Each row changes one input of the accepted call above, while the manifest and its signature
    // stay the same. The offered version must equal the signed one as text, trailing blank
    // included, and must lie above the running one. If the running version is malformed there is
    // no order, and that counts as a refusal, not as older.
    const Case refused[] = {
        {"no key", "", "0.64-1", "0.63-4"},
        {"another key", ReleaseKey().publicKeyHex(), "0.64-1", "0.63-4"},
        {"version file names another version", k, "0.64-2", "0.63-4"},
        {"version file differs in spelling", k, "0.64-1 ", "0.63-4"},
        {"the running version", k, "0.64-1", "0.64-1"},
        {"older than the running version", k, "0.64-1", "0.64-2"},
        {"running version malformed", k, "0.64-1", "0.63"},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(verifyManifest(manifest, sig, c.key, c.offered, c.running).has_value()) << c.what;

    // Read as it lies, never through a link, and never with a byte changed after signing.
    fs::rename(manifest, dir / "elsewhere");
    fs::create_symlink(dir / "elsewhere", manifest);
    EXPECT_FALSE(verifyManifest(manifest, sig, k, "0.64-1", "0.63-4").has_value());
    // The link has to go first. Writing through it would change the file elsewhere and leave the
    // link standing, and the next refusal would then be due to the link.
    fs::remove(manifest);
    writeBytes(manifest, text + "\n");
    EXPECT_FALSE(verifyManifest(manifest, sig, k, "0.64-1", "0.63-4").has_value());
    fs::remove_all(dir);
}

// ---- the download, against a real HTTPS server on 127.0.0.1 ----

class UpdateDownload : public ::testing::Test {
protected:
    // Making certificates and starting Python is slow, so the server is shared by all tests of a
    // suite. UpdateRun inherits this function and gets a server of its own when its suite begins.
    // Cases added to a suite draw on the same server lifetime and request limit.
    static void SetUpTestSuite() {
        folder_ = freshFolder("kivora-https");
        server_ = std::make_unique<LoopbackHttps>(folder_ / "server");
    }
    static void TearDownTestSuite() {
        // The server is stopped before its folder is removed, because it appends to its log there
        // with each request.
        server_.reset();
        fs::remove_all(folder_);
    }
    // Gives each test an empty server and no target file. Removing target_ takes away a link
    // itself, not the file it points to. settings_ needs no reset, as googletest builds a new
    // fixture object for each test.
    void SetUp() override {
        server_->clear();
        target_ = folder_ / "target";
        fs::remove(target_);
        settings_.caBundle = server_->trustedCa();
    }
    std::string url(const std::string& path) const { return server_->origin() + path; }

    static inline fs::path folder_;
    static inline std::unique_ptr<LoopbackHttps> server_;
    fs::path target_;
    DownloadSettings settings_;
};

TEST_F(UpdateDownload, WritesTheBodyExactlyAsReceivedInAPrivateFile) {
    // The first 16 bytes mix CR LF, a lone LF, a zero byte, 0xff and a lone CR, so any text
    // conversion or treatment as a C string shows. The 100000 further bytes make the body too long
    // for one small buffer and stay below the limit of 1 << 20.
    const std::string body = std::string("0.64-1\r\nline\n\0\xff\r", 16) + std::string(100000, 'z');
    server_->put("/download/Kivora/1/versie.veltra", body);
    ASSERT_TRUE(DownloadNaarBestand(url("/download/Kivora/1/versie.veltra"), target_.string(), 1 << 20, settings_));
    EXPECT_EQ(readBytes(target_), body);
    EXPECT_EQ(modeOf(target_), 0600u);

    // An existing file is replaced; a link in the target's place is replaced, not followed.
    server_->put("/short", "short");
    ASSERT_TRUE(DownloadNaarBestand(url("/short"), target_.string(), 1 << 20, settings_));
    EXPECT_EQ(readBytes(target_), "short");
    fs::remove(target_);
    writeBytes(folder_ / "victim", "keep me");
    // Were the link followed, "victim" would hold "short" afterwards. The checks below need both
    // halves: the target is a regular file now, and the file once linked is unchanged.
    fs::create_symlink(folder_ / "victim", target_);
    ASSERT_TRUE(DownloadNaarBestand(url("/short"), target_.string(), 1 << 20, settings_));
    EXPECT_FALSE(fs::is_symlink(target_));
    EXPECT_EQ(readBytes(target_), "short");
    EXPECT_EQ(readBytes(folder_ / "victim"), "keep me");

    // An empty body is a success with an empty file.
    server_->put("/empty", "");
    ASSERT_TRUE(DownloadNaarBestand(url("/empty"), target_.string(), 1 << 20, settings_));
    EXPECT_EQ(fs::file_size(target_), 0u);
}

TEST_F(UpdateDownload, EveryFailureWritesNothing) {
    server_->put("/file", "the body");
    // The redirect leads to a file that exists and would download, so following it would make the
    // call succeed and the row fail.
    server_->redirect("/moved", url("/file"));
    DownloadSettings untrusted = settings_;
    untrusted.caBundle = server_->otherCa();
    DownloadSettings systemTrust = settings_;
    systemTrust.caBundle.clear();
    const std::string refused = "https://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/file";
    // Speaks plain HTTP to the port of the TLS server, so the host is reachable and a file exists
    // at the path.
    const std::string plain = "http://127.0.0.1:" + std::to_string(server_->port()) + "/file";
    struct Case {
        const char* what;
        std::string url;
        DownloadSettings settings;
        std::size_t maxBytes;
    };
    // The rows for certificates and plain HTTP ask for a file that is really served, so a success
    // there would mean a missing check. In the last row the body has 8 bytes against a limit of 4.
    const Case cases[] = {
        {"404", url("/nothing-here"), settings_, 1024},
        {"301 is not followed", url("/moved"), settings_, 1024},
        {"connection refused", refused, settings_, 1024},
        {"certificate from an untrusted authority", url("/file"), untrusted, 1024},
        {"certificate unknown to the system", url("/file"), systemTrust, 1024},
        {"plain http", plain, settings_, 1024},
        {"body over the limit", url("/file"), settings_, 4},
    };
    // Each case runs twice: once over an existing file, which must keep its content, and once
    // without one, where nothing may appear. The first run catches a target emptied before the
    // transfer succeeds, the second a partial file left behind.
    for (const Case& c : cases) {
        writeBytes(target_, "old");
        EXPECT_FALSE(DownloadNaarBestand(c.url, target_.string(), c.maxBytes, c.settings)) << c.what;
        EXPECT_EQ(readBytes(target_), "old") << c.what;
        fs::remove(target_);
        EXPECT_FALSE(DownloadNaarBestand(c.url, target_.string(), c.maxBytes, c.settings)) << c.what;
        EXPECT_FALSE(fs::exists(target_)) << c.what;
    }
}

TEST_F(UpdateDownload, ASilentServerIsGivenUpAfterTheStallTimeOut) {
    server_->stall("/slow", 4);
    // The server sleeps 4 seconds before it sends even the status line, against a limit of 1
    // second without data. The bound of 3.5 seconds lies below the server's sleep, so waiting for
    // the late answer cannot pass, and leaves a slow machine 2.5 seconds of slack.
    settings_.stallTimeoutSeconds = 1;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(DownloadNaarBestand(url("/slow"), target_.string(), 1024, settings_));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3500));
    EXPECT_FALSE(fs::exists(target_));
}

// ---- the whole procedure, against the same server ----

namespace {

const std::string kVersionPath = "/download/Kivora/1/versie.veltra";
const std::string kInstallerPath = "/download/Kivora/1/setup-Kivora.exe";
const std::string kSignaturePath = "/download/Kivora/1/setup-Kivora.exe.sig";
const std::string kManifestPath = "/download/Kivora/1/setup-Kivora.manifest";
const std::string kManifestSignaturePath = "/download/Kivora/1/setup-Kivora.manifest.sig";
// 21 bytes: 4 of header with its zero byte, then the text and CR LF. kOldInstaller has the same
// length, so where one stands in for the other only the digest or the signature can tell them
// apart, not the size.
const std::string kInstaller = std::string("MZ\x90\0 release 0.64-1\r\n", 21);
const std::string kOldInstaller = std::string("MZ\x90\0 release 0.50-1\r\n", 21);

// Records what the procedure shows, and whether a message ever came up over the progress panel.
struct RecordingScreen : UpdateScreen {
    std::vector<std::string> messages;
    bool progress = false;
    bool messageOverProgress = false;
    void inform(const std::string& message) override {
        // Once set, the flag stays set, so a message over the panel is still seen after the panel
        // is hidden. The current state of progress alone would not show it at the end.
        messageOverProgress = messageOverProgress || progress;
        messages.push_back(message);
    }
    void showProgress() override { progress = true; }
    void hideProgress() override { progress = false; }
};

std::string newVersion(const std::string& version, const std::string& description) {
    return newVersionMessage({version, description});
}

} // namespace

// Adds to the shared server a private download folder, a release key and an UpdateSource that
// points at both. A test publishes a valid release, spoils one part of it, runs the procedure and
// looks at the messages, the requests and started_.
class UpdateRun : public UpdateDownload {
protected:
    void SetUp() override {
        // The base class must go first: it clears the server, so anything published before that
        // call would be lost.
        UpdateDownload::SetUp();
        temp_ = freshFolder("kivora-update-run");
        source_.baseUrl = server_->baseUrl();
        source_.publicKeyHex = key_.publicKeyHex();
        source_.download.caBundle = server_->trustedCa();
        // Stands in for starting the installer: it keeps the bytes the file holds at the moment of
        // the call and reports success. Reading them here proves which content would have run,
        // even if the file changes later. The lambda captures this, so source_ must not outlive
        // the fixture.
        source_.starter = [this](const std::string& path) {
            started_.push_back(readBytes(path));
            return true;
        };
    }
    void TearDown() override { fs::remove_all(temp_); }

    // A complete release as the publisher lays it out: version file, installer and
    // manifest, each signature by the release key.
    void publish(const std::string& versionFile, const std::string& version, const std::string& installer) {
        server_->put(kVersionPath, versionFile);
        server_->put(kInstallerPath, installer);
        server_->put(kSignaturePath, key_.sign(installer));
        putManifest(releaseManifest(version, installer));
    }
    // Signs whatever text it is given, including malformed manifests. That way a row can show a
    // manifest refused for its content although its signature is valid.
    void putManifest(const std::string& text) {
        server_->put(kManifestPath, text);
        server_->put(kManifestSignaturePath, key_.sign(text));
    }
    long requestsFor(const std::string& path) const {
        const auto all = server_->requests();
        // Counts exact matches of the whole path, so a request for setup-Kivora.exe.sig does not
        // count as one for setup-Kivora.exe.
        return std::count(all.begin(), all.end(), path);
    }

    fs::path temp_;
    ReleaseKey key_;
    UpdateSource source_;
    std::vector<std::string> started_;
};

TEST_F(UpdateRun, OnlyASignedManifestOfTheOfferedNewerVersionLetsTheMatchingInstallerStart) {
    const std::string failed = kMsgUpdateFailed;
    const std::string announced = newVersion("0.64-1", "Nieuwe PDF-weergave");
    const std::string manifest = releaseManifest("0.64-1", kInstaller);
    const std::string hex = sha256Hex(kInstaller);
    const std::string size = std::to_string(kInstaller.size());
    struct Case {
        const char* what;
        std::function<void()> arrange;  // after a complete release 0.64-1 is published
        std::vector<std::string> messages;
        bool installerRequested;
        bool starts = false;
    };
    // The messages show how far a run came. A lone failure means the manifest was refused before
    // anything was announced, and the installer was never requested. An announcement followed by a
    // failure means the manifest held but the installer did not match it. With a size of 20 for 21
    // bytes the signed size acts as the download limit, so the transfer itself fails and no second
    // message comes; with 22 it completes and the check refuses it.
    const Case cases[] = {
        {"valid", [] {}, {announced}, true, true},
        // the manifest's signature
        {"manifest signed by another key",
         [&] { server_->put(kManifestSignaturePath, ReleaseKey().sign(manifest)); }, {failed}, false},
        {"manifest changed after signing",
         [&] { server_->put(kManifestPath, releaseManifest("0.64-1", kInstaller + "x")); }, {failed}, false},
        {"no manifest signature", [&] { server_->remove(kManifestSignaturePath); }, {failed}, false},
        {"no manifest", [&] { server_->remove(kManifestPath); }, {failed}, false},
        // its version
        {"manifest of another version than the version file",
         [&] { putManifest(releaseManifest("0.64-2", kInstaller)); }, {failed}, false},
        {"version file spelled differently",
         [&] { server_->put(kVersionPath, "0.64-1 \r\nNieuwe PDF-weergave\r\n"); }, {failed}, false},
        {"downgrade 0.50-1 over 0.63-4, all validly signed",
         [&] { publish("0.50-1\r\nOud\r\n", "0.50-1", kOldInstaller); }, {failed}, false},
        {"the running version", [&] { publish("0.63-4\r\n", "0.63-4", kInstaller); },
         {currentVersionMessage()}, false},
        {"malformed version, signed", [&] { publish("0.64\r\n", "0.64", kInstaller); }, {failed}, false},
        // its lines
        {"duplicate key", [&] { putManifest("version=0.64-1\nsize=" + size + "\nsize=" + size + "\n"); },
         {failed}, false},
        {"fourth line", [&] { putManifest(manifest + "version=0.64-1\n"); }, {failed}, false},
        {"blank line", [&] { putManifest("version=0.64-1\n\nsize=" + size + "\nsha256=" + hex + "\n"); },
         {failed}, false},
        // the installer against it
        {"size above the installer's",
         [&] { putManifest("version=0.64-1\nsize=" + std::to_string(kInstaller.size() + 1) + "\nsha256=" + hex); },
         {announced, failed}, true},
        {"size below the installer's: the download stops at it, silently",
         [&] { putManifest("version=0.64-1\nsize=" + std::to_string(kInstaller.size() - 1) + "\nsha256=" + hex); },
         {announced}, true},
        {"sha256 of other bytes",
         [&] { putManifest("version=0.64-1\nsize=" + size + "\nsha256=" + sha256Hex(kOldInstaller)); },
         {announced, failed}, true},
        {"installer's own signature of other bytes",
         [&] { server_->put(kSignaturePath, key_.sign(kOldInstaller)); }, {announced, failed}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server_->clear();
        fs::remove_all(temp_);
        // The valid row leaves its installer in the folder. Without a fresh one, the check that no
        // installer is kept could fail in a later row for that reason.
        temp_ = freshFolder("kivora-update-run");
        started_.clear();
        publish("0.64-1\r\nNieuwe PDF-weergave\r\n", "0.64-1", kInstaller);
        // Runs after the complete release is in place and overwrites or removes single files of
        // it, so what a row does not touch stays valid.
        c.arrange();
        RecordingScreen screen;
        EXPECT_EQ(runUpdateProcedure(source_, PrivateFolder::open(temp_.string()), screen), c.starts);
        EXPECT_EQ(screen.messages, c.messages);
        EXPECT_FALSE(screen.messageOverProgress);
        EXPECT_FALSE(screen.progress);
        // Exactly one request where one is expected, so a silent retry fails the test as well.
        EXPECT_EQ(requestsFor(kInstallerPath), c.installerRequested ? 1 : 0);
        if (c.starts) {
            EXPECT_EQ(started_, std::vector<std::string>{kInstaller});
            EXPECT_EQ(modeOf(temp_ / "setup-Kivora.exe"), 0700u);
        } else {
            EXPECT_TRUE(started_.empty());
            EXPECT_FALSE(fs::exists(temp_ / "setup-Kivora.exe"));  // never kept unverified
        }
    }
}

TEST_F(UpdateRun, ABuildWithoutAKeyRefusesBeforeAnyRequest) {
    // An absent key, one of the right length with no hex digits, and a real key without its first
    // byte, which leaves 62 digits.
    for (const std::string& key : {std::string(), std::string(64, 'g'), key_.publicKeyHex().substr(2)}) {
        SCOPED_TRACE(key);
        server_->clear();
        // The release is complete and signed by the real key, so the unusable key is the only
        // reason to refuse. The empty request list then shows that the key is judged before the
        // version file is fetched.
        publish("0.64-1\r\nNieuwe PDF-weergave\r\n", "0.64-1", kInstaller);
        source_.publicKeyHex = key;
        RecordingScreen screen;
        EXPECT_FALSE(runUpdateProcedure(source_, PrivateFolder::open(temp_.string()), screen));
        EXPECT_EQ(screen.messages, std::vector<std::string>{kMsgUpdateFailed});
        EXPECT_TRUE(server_->requests().empty());
        EXPECT_TRUE(started_.empty());
        // The folder is not renewed between the keys, so a file left by one of them would show
        // here.
        EXPECT_TRUE(fs::is_empty(temp_));
    }
}

// ---- starting the installer ----

TEST(UpdateStarter, RunsWithoutArgumentsOrInheritedDescriptorsAndReportsWhatCannotRun) {
    const fs::path dir = freshFolder("kivora-starter");
    const fs::path out = dir / "out";
    const fs::path script = dir / "setup-Kivora.exe";
    // The script reports its argument count and the target of each descriptor it has open. It
    // writes to out.tmp and then renames, so once "out" exists the report is complete; waiting for
    // a file still being written could read half of it.
    writeBytes(script, "#!/bin/sh\n{ echo \"args=$#\"; for f in /proc/$$/fd/*; do readlink \"$f\"; done; } > '" +
                           (dir / "out.tmp").string() + "'\nmv '" + (dir / "out.tmp").string() + "' '" +
                           out.string() + "'\n");
    fs::permissions(script, fs::perms::owner_all, fs::perm_options::replace);
    writeBytes(dir / "probe", "");
    // Opened without O_CLOEXEC, so a plain fork and exec would pass it on. Its path contains
    // "probe", which is the word searched for in the report.
    const int probe = ::open((dir / "probe").c_str(), O_RDONLY);  // inheritable on purpose
    ASSERT_GE(probe, 0);

    ASSERT_TRUE(startDetached(script.string()));
    ::close(probe);
    // The start does not wait for the script to end, so the test polls for its result, for at most
    // 100 times 50 ms, or 5 seconds. If nothing comes, the report is empty and the check for
    // "args=0" fails.
    for (int i = 0; i < 100 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string report = readBytes(out);
    EXPECT_EQ(report.rfind("args=0\n", 0), 0u) << report;
    EXPECT_EQ(report.find("probe"), std::string::npos) << report;

    const fs::path windows = dir / "windows.exe";
    writeBytes(windows, std::string("MZ\x90\0\x03\0\0\0", 8) + std::string(200, '\0'));
    // Executable permission is given here and to the next file, so that a refusal is due to the
    // content and not to the mode.
    fs::permissions(windows, fs::perms::owner_all, fs::perm_options::replace);
    const fs::path noInterpreter = dir / "no-interpreter";
    // The file exists and may be executed, but the interpreter it names does not exist. The system
    // then refuses the exec, and the caller must learn of it although the program was to run
    // detached.
    writeBytes(noInterpreter, "#!/nonexistent/interpreter\n");
    fs::permissions(noInterpreter, fs::perms::owner_all, fs::perm_options::replace);
    if (!windowsExecutablesRunHere()) {
        EXPECT_FALSE(startDetached(windows.string()));
    }
    EXPECT_FALSE(startDetached(noInterpreter.string()));
    EXPECT_FALSE(startDetached((dir / "missing").string()));
    fs::remove_all(dir);
}
