#pragma once
// Shared set-up of the window tests: a private temporary folder, and the real
// main window shown offscreen with scripted prompts and no user settings.

#include "app/ui/Hoofd.h"
#include "documents/ui/XmlTreeModel.h"

#include "TestFiles.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace kivora::testing {

// Scripted answers, plus a look at the window while a file dialog is open.
class TestPrompts final : public ScriptedPrompts {
public:
    std::optional<std::string> chooseOpenFile(const std::string& title, const std::string& filter) override {
        if (whileChoosing) whileChoosing();
        return ScriptedPrompts::chooseOpenFile(title, filter);
    }
    std::optional<std::string> chooseSaveFile(const std::string& title, const std::string& filter,
                                              const std::string& suggested) override {
        if (whileChoosing) whileChoosing();
        return ScriptedPrompts::chooseSaveFile(title, filter, suggested);
    }
    std::function<void()> whileChoosing;
};

class WindowTest : public TempFolderTest {
protected:
    // tag names the temporary folder.
    explicit WindowTest(std::string tag) : TempFolderTest(std::move(tag)) {}

    void TearDown() override {
        if (form_) form_->close();
        form_.reset();
        TempFolderTest::TearDown();
    }

    // A new window; beforeShow runs on it before it is first shown.
    TForm1& makeForm(std::optional<std::string> startup = std::nullopt,
                     const std::function<void(TForm1&)>& beforeShow = {}) {
        auto p = std::make_unique<TestPrompts>();
        prompts_ = p.get();
        TForm1Options o;
        o.persistSettings = false;
        o.startupArgument = std::move(startup);
        form_ = std::make_unique<TForm1>(std::move(p), o);
        if (beforeShow) beforeShow(*form_);
        form_->show();
        QApplication::processEvents();
        return *form_;
    }

    // Opens a document the way File > Open does (errors go to the error box).
    void open(const std::string& path) {
        form_->guard([&] { form_->openDocument(path); });
        QApplication::processEvents();
    }

    // The root caption TreeView1 shows, empty without a tree.
    std::string rootCaption() const {
        const XmlTree* t = form_->TreeView1->xmlModel()->tree();
        return t && !t->empty() ? std::string(t->caption(0)) : std::string();
    }

    std::unique_ptr<TForm1> form_;
    TestPrompts* prompts_ = nullptr;
};

} // namespace kivora::testing
