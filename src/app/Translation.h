#pragma once
// Interface translation (Vertaal): language files in AppDir + "local/", one
// English text, a semicolon and its translation per line, looked up through a
// cache of the 20 lines that answered last.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kivora {

// A language file line answers for a text when the text occurs anywhere in the
// line and the part before the line's first semicolon is exactly as long as the
// text. A line without a semicolon answers for no text.
bool lineAnswers(std::string_view line, std::string_view text);

// The translation a line gives: everything after its first semicolon.
std::string_view lineAnswer(std::string_view line);

// TranslationCache and TranslationCacheIndex: 20 entries written in turn, so they
// hold the 20 lines that answered most recently; consulted from entry 1 to 20.
class TranslationCache {
public:
    static constexpr int kSize = 20;
    // The first entry, in entry order, that answers for the text.
    const std::string* find(std::string_view text) const;
    // Advances the index (from 20 back to 1) and stores the line there.
    void store(std::string line);
    void clear();
    // Entry 1 … 20 (number), and the number of the entry written last (0 at start).
    const std::string& entry(int number) const { return entries_.at(static_cast<std::size_t>(number - 1)); }
    int index() const { return index_; }

private:
    std::array<std::string, kSize> entries_;
    int index_ = 0;
};

// The language file of a code: AppDir + "local/Kivora." + code.
std::string languageFilePath(const std::string& appDir, const std::string& code);

// The language-file lookup behind Vertaal. The file is checked on every call
// and its lines are kept between calls, read again whenever the file changes.
class Translator {
public:
    // Vertaal(text) for the language `language`: its translation, or the text
    // itself. When the language's file is missing, `language` becomes "EN".
    // Throws std::runtime_error when the file exists but cannot be read.
    std::string translate(const std::string& appDir, std::string& language, std::string_view text);

    // Empties the cache (the language changed).
    void clearCache() { cache_.clear(); }
    const TranslationCache& cache() const { return cache_; }

private:
    struct FileLines;

    TranslationCache cache_;
    std::string cacheLanguage_;  // the language whose lines the cache holds
    std::shared_ptr<const FileLines> file_;
};

// The display name of "EN", the program's own language.
inline constexpr const char* kEnglishDisplayName = "EN - English";

// The items of the settings window's language list, sorted: "EN - English" and
// the first line of every file in AppDir + "local/" whose name ends in a dot
// and two characters, when that line is longer than 5 characters. A file that
// cannot be read is skipped and its error added to `errors`.
std::vector<std::string> languageChoices(const std::string& appDir, std::vector<std::string>& errors);

// The item preselected for a language code: the last one that begins with the
// code followed by " - ", else the first (0); -1 for an empty list.
int preselectedLanguage(const std::vector<std::string>& sortedChoices, const std::string& code);

// The code a chosen item stands for: its first two characters.
std::string languageCodeOf(const std::string& choice);

} // namespace kivora
