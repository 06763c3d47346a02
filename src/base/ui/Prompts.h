#pragma once
// Every modal box and file dialog goes through Prompts: the Qt implementation
// shows real boxes; ScriptedPrompts records texts and answers as told (tests,
// the headless commands).

#include <deque>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace kivora {

class Prompts {
public:
    virtual ~Prompts() = default;
    virtual void information(const std::string& text) = 0;
    // A Yes/No question; true for Yes.
    virtual bool confirm(const std::string& text) = 0;
    // A Yes/No question whose default answer (Enter, Escape) is No: for a Yes
    // that throws something away or replaces it.
    virtual bool confirmDefaultNo(const std::string& text) { return confirm(text); }
    // The application's standard error box.
    virtual void error(const std::string& text) = 0;
    // A file to open, or nothing when cancelled.
    virtual std::optional<std::string> chooseOpenFile(const std::string& title, const std::string& filter) = 0;
    // A file to save to, or nothing when cancelled. suggestedName may be a
    // whole path: the dialog then starts in its folder with its name. The dialog
    // asks before it returns the name of a file that exists.
    virtual std::optional<std::string> chooseSaveFile(const std::string& title, const std::string& filter,
                                                      const std::string& suggestedName) = 0;
};

class QtPrompts final : public Prompts {
public:
    explicit QtPrompts(QWidget* parent = nullptr) : parent_(parent) {}
    void setParentWidget(QWidget* parent) { parent_ = parent; }
    void information(const std::string& text) override;
    bool confirm(const std::string& text) override;
    bool confirmDefaultNo(const std::string& text) override;
    void error(const std::string& text) override;
    std::optional<std::string> chooseOpenFile(const std::string& title, const std::string& filter) override;
    std::optional<std::string> chooseSaveFile(const std::string& title, const std::string& filter,
                                              const std::string& suggestedName) override;

private:
    QWidget* parent_;
};

class ScriptedPrompts : public Prompts {
public:
    void information(const std::string& text) override { messages.push_back(text); }
    bool confirm(const std::string& text) override;
    bool confirmDefaultNo(const std::string& text) override {
        defaultNoQuestions.push_back(text);
        return confirm(text);
    }
    void error(const std::string& text) override { errors.push_back(text); }
    std::optional<std::string> chooseOpenFile(const std::string& title, const std::string& filter) override;
    std::optional<std::string> chooseSaveFile(const std::string& title, const std::string& filter,
                                              const std::string& suggestedName) override;

    std::vector<std::string> messages;  // information and confirmation texts, in order
    std::vector<std::string> errors;    // error texts, in order
    std::deque<bool> answers;           // next Yes/No answers; Yes when empty
    std::deque<std::optional<std::string>> openFiles;  // next open-dialog results; cancel when empty
    std::deque<std::optional<std::string>> saveFiles;  // next save-dialog results; cancel when empty
    std::vector<std::string> defaultNoQuestions;       // the questions asked with No as default, in order
    std::vector<std::string> suggestedSaveNames;       // what each save dialog was to start with, in order
};

} // namespace kivora
