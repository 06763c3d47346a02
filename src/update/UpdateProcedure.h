#pragma once
// The update check from the menu command to the started installer, without widgets.

#include "update/UpdateCheck.h"

#include <string>

namespace kivora {

class PrivateFolder;

// What the procedure needs from the screen.
class UpdateScreen {
public:
    virtual ~UpdateScreen() = default;
    // A message the user acknowledges before the procedure goes on.
    virtual void inform(const std::string& message) = 0;
    // The installer download begins: show the progress panel and the busy cursor.
    virtual void showProgress() = 0;
    // Take both away again. Called before every message that follows showProgress and on
    // every way out (also when an exception leaves the procedure).
    virtual void hideProgress() = 0;
};

// Runs one update check against source, with its downloads in folder (the private
// temporary folder; every file is written, read and deleted relative to its
// descriptor, and the verified installer is started by its path there). In order:
//  - a build without a valid release key refuses at once, before any download
//    (kMsgUpdateFailed);
//  - the version file: a failed download gives kMsgVersionDownloadFailed, something other
//    than a regular file kMsgNoUpdateInformation, this program's own version
//    currentVersionMessage();
//  - the signed manifest and its signature (verifyManifest against the version file's
//    first line and ownVersion()): any failure gives kMsgUpdateFailed, before the user is
//    told of a new version and before the installer is requested;
//  - newVersionMessage(), then the installer is downloaded with the manifest's size as its
//    limit (a failed download ends silently), its signature fetched, and the installer
//    checked against both (verifyInstaller); a failed check deletes it and gives
//    kMsgUpdateFailed, as does a starter that cannot start it.
// True when the installer was started: the program should end now. Throws
// std::runtime_error when the downloaded version file cannot be read.
bool runUpdateProcedure(const UpdateSource& source, const PrivateFolder& folder, UpdateScreen& screen);

} // namespace kivora
