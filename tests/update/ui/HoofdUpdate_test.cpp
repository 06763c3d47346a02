// The update check on the real window, against a real HTTPS server on 127.0.0.1.
#include "app/ui/Hoofd.h"
#include "../../WindowTest.h"
#include "update/ui/UpdateRunner.h"

#include "../LoopbackHttps.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace kivora;
using namespace kivora::testing;
namespace fs = std::filesystem;

namespace {

// Paths as the server sees them. They must match what the update code requests under baseUrl(),
// because a file published at any other path counts as missing.
const std::string kVersionPath = "/download/Kivora/1/versie.veltra";
const std::string kInstallerPath = "/download/Kivora/1/setup-Kivora.exe";
const std::string kSignaturePath = "/download/Kivora/1/setup-Kivora.exe.sig";
const std::string kManifestPath = "/download/Kivora/1/setup-Kivora.manifest";
const std::string kManifestSignaturePath = "/download/Kivora/1/setup-Kivora.manifest.sig";
const std::string kDownloadFailed = "Downloaden versie gegevens niet gelukt.  Probeer het later opnieuw.";
const std::string kProcedureFailed = "Update procedure mislukt.  Probeer het later opnieuw";
// The explicit length of 22 keeps the bytes after the embedded NUL. Built from the bare literal,
// the string would stop after the three bytes M, Z and 0x90.
const std::string kInstaller = std::string("MZ\x90\0 the new release\r\n", 22);

// Builds the whole announcement for exact comparison, with bare carriage returns as line breaks.
// An empty description still leaves its "> " line in place.
std::string newVersion(const std::string& version, const std::string& description) {
    return "Nieuwe versie gevonden: " + version + "\r\r> " + description + "\r\rDeze zal worden geinstalleerd";
}

struct StartSeen {
    int calls = 0;
    std::string path, bytes;
    mode_t mode = 0;
    bool panelShown = false, busy = false, running = false;
};

class UpdateCheck : public WindowTest {
protected:
    UpdateCheck() : WindowTest("update-ui") {}
    // One server serves the whole suite. The process id in the directory name keeps test processes
    // running side by side apart, and remove_all clears leftovers from an earlier process with the
    // same id.
    static void SetUpTestSuite() {
        root_ = fs::path(::testing::TempDir()) / ("kivora-update-server-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        server_ = std::make_unique<LoopbackHttps>(root_ / "server");
    }
    static void TearDownTestSuite() {
        // The server goes first, so that its directory is not deleted while it is still using it.
        server_.reset();
        fs::remove_all(root_);
    }

    void SetUp() override {
        WindowTest::SetUp();
        // The server outlives each test, so whatever the previous test published has to go.
        server_->clear();
        // Sets exactly 0700, whatever the umask left for group and others.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::replace);
        makeForm();
        form_->useTempDir(dir_.string() + "/");
        // A reference into the form's own runner, so it can be taken only after makeForm(), and
        // the changes below apply to the check the window runs.
        UpdateSource& source = form_->updateRunner().updateSource();
        source.baseUrl = server_->baseUrl();
        source.publicKeyHex = key_.publicKeyHex();
        source.download.caBundle = server_->trustedCa();
        // Stands in for launching the installer: it runs nothing and records what a real start
        // would have met. startSucceeds_ is read at the moment of the call, so a test can change
        // it after SetUp.
        source.starter = [this](const std::string& path) {
            ++seen_.calls;
            seen_.path = path;
            seen_.bytes = readBytes(path);
            struct stat st {};
            ::stat(path.c_str(), &st);
            // The mask drops the file type bits: a regular file with st_mode 0100700 is recorded
            // as 0700.
            seen_.mode = st.st_mode & 07777;
            seen_.panelShown = form_->Panel8()->isVisible();
            seen_.busy = QApplication::overrideCursor() != nullptr;
            seen_.running = form_->updateRunner().updateRunning();
            return startSucceeds_;
        };
    }

    // The version file, the installer, and the signed manifest naming the version file's version.
    void publishRelease(const std::string& versionFile) {
        server_->put(kVersionPath, versionFile);
        server_->put(kInstallerPath, kInstaller);
        server_->put(kSignaturePath, key_.sign(kInstaller));
        // The version is taken from the parsed file, so a description or further lines in
        // versionFile do not end up in the manifest.
        const std::string manifest = releaseManifest(parseVersionFile(versionFile).version, kInstaller);
        server_->put(kManifestPath, manifest);
        server_->put(kManifestSignaturePath, key_.sign(manifest));
    }
    // The check ended with the program still running and nothing left on screen.
    void expectStillRunning() const {
        EXPECT_TRUE(form_->isVisible());
        EXPECT_FALSE(form_->updateRunner().updateRunning());
        EXPECT_FALSE(form_->Panel8()->isVisible());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // Failures of the check are expected in prompts_->messages, so an entry in errors is
        // unexpected even when the update fails.
        EXPECT_TRUE(prompts_->errors.empty());
    }
    std::string temp(const std::string& name) const { return (dir_ / name).string(); }

    static inline fs::path root_;
    static inline std::unique_ptr<LoopbackHttps> server_;
    // Google Test builds a new fixture for each test, so every test has its own key, and SetUp
    // must hand its public half to the form.
    ReleaseKey key_;
    StartSeen seen_;
    bool startSucceeds_ = true;
};

} // namespace

// In these cases the check ends at the version file, with exactly one message and no installer on
// disk or started.
TEST_F(UpdateCheck, TheMenuCommandReportsTheSameVersionOrAFailedVersionFetch) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string message;
    };
    const Case cases[] = {
        {"same version", [&] { publishRelease("0.63-4\r\nthis release\r\n"); },
         "U gebruikt momenteel de laatste versie: 0.63-4"},
        {"no version file", [] {}, kDownloadFailed},
        {"redirected", [&] { server_->redirect(kVersionPath, server_->origin() + "/elsewhere"); }, kDownloadFailed},
        {"untrusted certificate",
         [&] {
             // A complete release is published, so the certificate is the one thing that can make
             // this fetch fail.
             publishRelease("0.63-4\n");
             form_->updateRunner().updateSource().download.caBundle = server_->otherCa();
         },
         kDownloadFailed},
        {"connection refused",
         [&] {
             form_->updateRunner().updateSource().baseUrl =
                 "https://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/download/Kivora/";
         },
         kDownloadFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server_->clear();
        // Undoes the address and CA changes of earlier cases, which would otherwise make a later
        // case fail for the wrong reason.
        form_->updateRunner().updateSource().baseUrl = server_->baseUrl();
        form_->updateRunner().updateSource().download.caBundle = server_->trustedCa();
        prompts_->messages.clear();
        c.arrange();
        // Goes through the menu action, so its connection to the handler is covered too; the other
        // tests call the handler directly.
        form_->MI_Updates->trigger();
        EXPECT_EQ(prompts_->messages, std::vector<std::string>{c.message});
        EXPECT_EQ(seen_.calls, 0);
        EXPECT_FALSE(fs::exists(temp("setup-Kivora.exe")));
        expectStillRunning();
    }
}

TEST_F(UpdateCheck, ANewVersionIsAnnouncedOnlyWithItsSignedManifestAndAMissingInstallerEndsSilently) {
    struct Case {
        std::string versionFile;
        bool manifest;
        std::vector<std::string> messages;
    };
    // A bare carriage return also ends a line, and text after the second line is not shown.
    // "0.63-4 " with its trailing blank does not count as the current version, so that case goes
    // on to the missing manifest. An empty file was still fetched, so it gives the procedure
    // message, not the download one.
    const Case cases[] = {
        {"0.64-1", true, {newVersion("0.64-1", "")}},
        {"0.64-1\rVeel sneller\rignored", true, {newVersion("0.64-1", "Veel sneller")}},
        {"0.64-1\rVeel sneller\rignored", false, {kProcedureFailed}},
        {"0.63-4 \r\nTrailing blank\r\n", false, {kProcedureFailed}},
        {"", false, {kProcedureFailed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.versionFile);
        prompts_->messages.clear();
        server_->clear();
        publishRelease(c.versionFile);
        // Must follow publishRelease, which puts the installer there. With a valid manifest the
        // announcement stays the sole message.
        server_->remove(kInstallerPath);
        if (!c.manifest) server_->remove(kManifestPath);
        form_->MI_UpdatesClick();
        EXPECT_EQ(prompts_->messages, c.messages);
        EXPECT_EQ(seen_.calls, 0);
        EXPECT_EQ(readBytes(temp("versie.veltra")), c.versionFile);
        expectStillRunning();
    }
}

TEST_F(UpdateCheck, ABuildWithoutAKeyFetchesNothing) {
    // A full release is available, so the empty request list shows that the check stopped before
    // contacting the server.
    publishRelease("0.64-1\nx\n");
    form_->updateRunner().updateSource().publicKeyHex.clear();
    form_->MI_UpdatesClick();
    EXPECT_EQ(prompts_->messages, std::vector<std::string>{kProcedureFailed});
    EXPECT_TRUE(server_->requests().empty());
    EXPECT_EQ(seen_.calls, 0);
    expectStillRunning();
}

TEST_F(UpdateCheck, AVerifiedInstallerStartsAndTheWindowCloses) {
    publishRelease("0.64-1\r\nNieuwe PDF-weergave\r\n");
    // Two leftovers whose names differ in case, which are separate files on a case-sensitive file
    // system. The first must be gone afterwards, the second replaced by the 22 downloaded bytes.
    writeBytes(temp("setup-kivora.exe"), "stale, lower case");
    writeBytes(temp("setup-Kivora.exe"), "stale");
    // Its removal is the evidence that the window's closing work ran.
    writeBytes(form_->document().tempPdfPath, "%PDF-1.4");

    form_->MI_UpdatesClick();

    EXPECT_EQ(prompts_->messages, std::vector<std::string>{newVersion("0.64-1", "Nieuwe PDF-weergave")});
    // Fatal, because the other fields of seen_ mean nothing unless the starter was called.
    ASSERT_EQ(seen_.calls, 1);
    EXPECT_EQ(seen_.path, temp("setup-Kivora.exe"));
    EXPECT_EQ(seen_.bytes, kInstaller);
    EXPECT_EQ(seen_.mode, 0700u);
    EXPECT_TRUE(seen_.panelShown);
    EXPECT_TRUE(seen_.busy);
    EXPECT_TRUE(seen_.running);
    EXPECT_FALSE(fs::exists(temp("setup-kivora.exe")));
    EXPECT_FALSE(form_->isVisible());        // closed through the window's own close
    EXPECT_FALSE(fs::exists(form_->document().tempPdfPath));  // with its closing work
    EXPECT_FALSE(form_->Panel8()->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The manifest is valid in every case, so the new version is announced first and the failure
// follows once the installer's own signature is checked.
TEST_F(UpdateCheck, AnInstallerThatFailsItsCheckIsDeletedAndNeverRuns) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"signature of other bytes", [&] { server_->put(kSignaturePath, key_.sign(kInstaller + "x")); }},
        {"signature by another key", [&] { server_->put(kSignaturePath, ReleaseKey().sign(kInstaller)); }},
        {"no signature published", [&] { server_->remove(kSignaturePath); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts_->messages.clear();
        // Rewrites all five paths, which restores the signature that the previous case replaced or
        // removed.
        publishRelease("0.64-1\nx\n");
        c.arrange();
        form_->MI_UpdatesClick();
        EXPECT_EQ(prompts_->messages, (std::vector<std::string>{newVersion("0.64-1", "x"), kProcedureFailed}));
        EXPECT_EQ(seen_.calls, 0);
        EXPECT_FALSE(fs::exists(temp("setup-Kivora.exe")));
        expectStillRunning();
    }
}

TEST_F(UpdateCheck, AnInstallerThatCannotBeStartedLeavesTheProgramRunning) {
    publishRelease("0.64-1\nx\n");
    startSucceeds_ = false;
    form_->MI_UpdatesClick();
    EXPECT_EQ(prompts_->messages, (std::vector<std::string>{newVersion("0.64-1", "x"), kProcedureFailed}));
    // The starter was reached, so the failure message comes from its false result and not from an
    // earlier step.
    EXPECT_EQ(seen_.calls, 1);
    expectStillRunning();

    // The program's own starter on this platform: a Windows .exe does not run here.
    if (windowsExecutablesRunHere()) GTEST_SKIP() << "Windows executables run on this system";
    prompts_->messages.clear();
    // Replaces the recording starter, so seen_ no longer changes from here on and the messages
    // alone show the outcome.
    form_->updateRunner().updateSource().starter = startDetached;
    form_->MI_UpdatesClick();
    EXPECT_EQ(prompts_->messages, (std::vector<std::string>{newVersion("0.64-1", "x"), kProcedureFailed}));
    expectStillRunning();
}
