// Main window: the update check.
#include "app/ui/Hoofd.h"

#include "update/UpdateProcedure.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <optional>

namespace kivora {

namespace {

// The procedure's screen on the window: the message boxes, Panel8 and the busy cursor.
class WindowUpdateScreen : public UpdateScreen {
public:
    WindowUpdateScreen(Prompts& prompts, QFrame* panel) : prompts_(prompts), panel_(panel) {}

    void inform(const std::string& message) override { prompts_.information(message); }
    void showProgress() override {
        panel_->show();
        panel_->raise();
        busy_.emplace();
        QApplication::processEvents();
    }
    void hideProgress() override {
        panel_->hide();
        busy_.reset();
    }

private:
    Prompts& prompts_;
    QFrame* panel_;
    std::optional<BusyCursor> busy_;
};

} // namespace

void TForm1::setupUpdates() { connectHandler(MI_Updates, &TForm1::MI_UpdatesClick); }

bool TForm1::DownloadNaarBestand(const std::string& URL, const std::string& FileName, std::size_t maxBytes) {
    return kivora::DownloadNaarBestand(URL, FileName, maxBytes, updateSource.download);
}

void TForm1::MI_UpdatesClick() {
    // The panel step lets pending events run; a second click arriving then is not a second check.
    if (updateRunning) return;
    updateRunning = true;
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{updateRunning};

    WindowUpdateScreen screen(prompts(), Panel8);
    if (runUpdateProcedure(updateSource, TempDir, screen))
        close();  // ends the program through FormClose: settings saved, temporary PDF deleted
}

} // namespace kivora
