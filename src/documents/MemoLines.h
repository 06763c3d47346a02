#pragma once
// The lines a reader gives for the information memo (Memo2): one buffer in
// which every line ends with '\n', so an invoice with hundreds of thousands of
// memo lines costs one allocation, not one a line. Both readers (UBL and VAT
// declaration) hand their lines over in this form.

#include <string>
#include <string_view>
#include <vector>

namespace kivora {

class MemoLines {
public:
    void add(std::string_view line) {
        text_.append(line);
        text_.push_back('\n');
    }
    void add(std::string_view label, std::string_view value) {
        text_.append(label);
        text_.append(value);
        text_.push_back('\n');
    }
    bool empty() const { return text_.empty(); }
    // Every line followed by '\n' (a '\n' inside a value starts a new line).
    const std::string& text() const { return text_; }
    // Room for this many bytes of lines before the buffer has to grow.
    void reserve(std::size_t bytes) { text_.reserve(bytes); }
    // The lines one by one.
    std::vector<std::string> lines() const;

private:
    std::string text_;
};

} // namespace kivora
