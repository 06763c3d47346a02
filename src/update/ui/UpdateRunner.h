#pragma once
// The update check as the window runs it (Configuration > Search for updates):
// the version file, the new version's message, the installer download under
// the "UPDATING" panel (Panel8), its signature check and start. It owns the
// panel, the update server's settings and the running flag.

#include "update/UpdateCheck.h"

#include <QObject>

#include <cstddef>
#include <string>

class QFrame;
class QLabel;
class QWidget;

namespace kivora {

class PaneHost;
class PrivateFolder;

class UpdateRunner final : public QObject {
    Q_OBJECT
public:
    // The panel is laid over panelParent (the window's central area), hidden.
    UpdateRunner(PaneHost& host, QWidget* panelParent);

    QFrame* Panel8() const { return panel8_; }
    QLabel* Label37() const { return label37_; }
    QLabel* Label38() const { return label38_; }

    // The update server, the trusted release key, transfer limits and the installer starter.
    UpdateSource& updateSource() { return source_; }
    // An update check is under way (no second one meanwhile).
    bool updateRunning() const { return running_; }

    // DownloadNaarBestand (download to file): URL into FileName with updateSource's
    // limits and trust; true when the server answered 100–299 and the body was written.
    bool DownloadNaarBestand(const std::string& URL, const std::string& FileName,
                             std::size_t maxBytes = kMaxInstallerBytes);

    // MI_UpdatesClick: the whole check, its files kept in the private temporary
    // folder; without one (null) the check fails at once with its message.
    void MI_UpdatesClick(const PrivateFolder* tempFolder);

signals:
    // A verified installer was started: the program ends.
    void installerStarted();

private:
    PaneHost& host_;
    QFrame* panel8_;
    QLabel* label37_;
    QLabel* label38_;
    UpdateSource source_ = UpdateSource::fromBuild();
    bool running_ = false;
};

} // namespace kivora
