#pragma once
// Shared set-up of the window tests: a private temporary folder, and the real
// main window shown offscreen with scripted prompts and no user settings.

#include "app/ui/Hoofd.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

namespace kivora::testing {

class WindowTest : public ::testing::Test {
protected:
    // tag names the temporary folder; beforeShow runs on the new window before it is first shown.
    explicit WindowTest(std::string tag) : tag_(std::move(tag)) {}

    void SetUp() override {
        dir_ = std::filesystem::path(::testing::TempDir()) / ("kivora-" + tag_ + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        if (form_) form_->close();
        form_.reset();
        std::filesystem::remove_all(dir_);
    }

    TForm1& makeForm(std::optional<std::string> startup = std::nullopt,
                     const std::function<void(TForm1&)>& beforeShow = {}) {
        auto p = std::make_unique<ScriptedPrompts>();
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

    // Writes a file into the temporary folder and returns its path.
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }

    std::filesystem::path dir_;
    std::unique_ptr<TForm1> form_;
    ScriptedPrompts* prompts_ = nullptr;

private:
    std::string tag_;
};

} // namespace kivora::testing
