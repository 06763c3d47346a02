#pragma once
// The invoice model as JSON in the shape of the EN 16931 semantic tree, for
// `kivora --dump-model`, and the small streaming JSON writer it is written with.

#include "invoice/Invoice.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kivora {

// Writes indented JSON into a string as it goes. Objects and arrays open
// lazily: one is written only once something goes into it, so a group none of
// whose terms are present leaves no trace. Array elements and the outermost
// object are kept even when empty (an array entry stands for one element of
// the document).
class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    void beginObject();                    // the outermost object, or an object in an array
    void beginObject(std::string_view key);// an object member
    void beginArray(std::string_view key); // an array member
    void end();                            // closes the innermost object or array
    void member(std::string_view key, std::string_view text);  // "key": "text"
    void element(std::string_view text);                       // "text" in an array

    // Appends text as a JSON string: quoted, with '"', '\\' and control
    // characters escaped, and bytes that are not UTF-8 replaced by U+FFFD.
    static void appendString(std::string& out, std::string_view text);

private:
    struct Frame {
        bool array = false;
        bool keepEmpty = false;
        bool opened = false;
        bool hasKey = false;
        std::string key;
        int count = 0;
    };
    void open();             // writes every frame still unopened, outermost first
    void startItem();        // separator and indentation for the next item of the innermost frame
    void indent(std::size_t depth);

    std::string& out_;
    std::vector<Frame> stack_;
};

// The whole model: document-level terms as keys ("BT-1"), groups as objects
// keyed by their id ("BG-4"), repeatable terms and groups as arrays, identifiers
// as {"value", "scheme"}, amounts as {"value", "currency"}, quantities as
// {"value", "unit"}, BT-125 as {"mimeCode", "filename"}; absent terms left out.
// Ends with a newline.
std::string modelJson(const Invoice& invoice);

// `kivora --dump-model FILE`: reads and parses the file and returns the JSON of
// its model. Throws std::runtime_error with a message naming the file when it
// cannot be read, is not well-formed XML, or is not a UBL invoice or credit note.
std::string dumpModelFile(const std::filesystem::path& file);

} // namespace kivora
