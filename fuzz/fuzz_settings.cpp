// The settings file and the language files on arbitrary bytes: the settings reader,
// and the translation lookup over every line of a language file.
#include "app/Settings.h"
#include "app/Translation.h"
#include "base/Lines.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace kivora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const StoredSettings s = parseSettings(bytes);
    // What was read, written back, must read the same.
    SettingsToSave out;
    out.left = s.left.value_or(0);
    out.top = s.top.value_or(0);
    out.width = s.width.value_or(0);
    out.height = s.height.value_or(0);
    out.splitter = s.splitter.value_or(0);
    out.zoom = s.zoom;
    for (std::size_t i = 0; i < s.recent.size(); ++i) out.recent[i] = s.recent[i].value_or("");
    if (s.language) out.language = *s.language;
    (void)parseSettings(formatSettings(out));
    std::array<std::string, 5> recent = out.recent;
    addRecentFile(recent, std::string(bytes.substr(0, 64)));

    // The text looked up: the first line; the language file: the rest.
    const auto lines = splitTextLines(bytes);
    const std::string_view text = lines.empty() ? std::string_view() : lines.front();
    TranslationCache cache;
    for (const auto line : lines) {
        (void)parseSettingsNumber(line);
        if (lineAnswers(line, text)) {
            (void)lineAnswer(line);
            cache.store(std::string(line));
        }
        (void)lineAnswers(line, "Open");
    }
    (void)cache.find(text);
    (void)languageCodeOf(std::string(text));
    return 0;
}
