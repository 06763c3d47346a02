/*
 * Looks up interface texts in a language file and builds the list of languages to choose from. A
 * lookup checks that the file exists, then tries the cache, then scans the file's lines, and
 * stores the line that answered. Cache and file share lineAnswers and lineAnswer, so a cached line
 * is matched just as it was in the file. A text without an answer comes back unchanged.
 */
#include "app/Translation.h"

#include "base/Ascii.h"
#include "base/Files.h"
#include "base/Lines.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>

namespace kivora {

bool lineAnswers(std::string_view line, std::string_view text) {
    const std::size_t semicolon = line.find(';');
    // "Open;Openen" has its semicolon at 4, the length of "Open", so it answers. The part before
    // the semicolon is not compared by itself: "Open;Save as" answers for "Save" as well.
    return semicolon != std::string_view::npos && semicolon == text.size() &&
           line.find(text) != std::string_view::npos;
}

std::string_view lineAnswer(std::string_view line) {
    const std::size_t semicolon = line.find(';');
    return semicolon == std::string_view::npos ? std::string_view() : line.substr(semicolon + 1);
}

const std::string* TranslationCache::find(std::string_view text) const {
    for (const std::string& entry : entries_)
        if (lineAnswers(entry, text)) return &entry;
    return nullptr;
}

void TranslationCache::store(std::string line) {
    // The index counts from 1, with 0 meaning nothing stored yet: 0 goes to 1, 19 to 20, and 20
    // back to 1.
    index_ = index_ >= kSize ? 1 : index_ + 1;
    entries_[static_cast<std::size_t>(index_ - 1)] = std::move(line);
}

void TranslationCache::clear() {
    // Resetting the index alone would not do, since find looks at all entries whatever the index
    // is.
    for (std::string& entry : entries_) entry.clear();
    index_ = 0;
}

std::string languageFilePath(const std::string& appDir, const std::string& code) {
    std::string path = appDir;
    if (!path.empty() && path.back() != '/') path += '/';
    return path + "local/Kivora." + code;
}

// The lines of one language file as read, with what identifies that version of it.
struct Translator::FileLines {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    std::string bytes;
    // A copied or moved FileLines could leave these pointing into another object's bytes, so it is
    // built in place and shared by pointer.
    std::vector<std::string_view> lines;  // views into bytes

    bool sameFile(const std::string& p, const struct stat& st) const {
        // A file replaced by a rename shows in the inode, one rewritten in place in its size or
        // modification time.
        return p == path && st.st_dev == device && st.st_ino == inode && st.st_size == size &&
               st.st_mtim.tv_sec == modified.tv_sec && st.st_mtim.tv_nsec == modified.tv_nsec;
    }
};

std::string Translator::translate(const std::string& appDir, std::string& language, std::string_view text) {
    // A code that could lead out of the folder "local" names no language file.
    const bool plainCode = language.find('/') == std::string::npos && language.find('\0') == std::string::npos;
    const std::string path = languageFilePath(appDir, language);
    struct stat st {};
    // plainCode is tested first, so a path made from an unsuitable code never reaches stat.
    if (!plainCode || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        // Changes the caller's variable, so its later calls ask for English.
        language = "EN";
        return std::string(text);
    }
    // Comes after the file check, so even a one-character text can switch the language to "EN".
    if (text.size() < 2) return std::string(text);

    // The cache only ever holds lines of the language in force.
    if (language != cacheLanguage_) {
        cache_.clear();
        cacheLanguage_ = language;
    }
    if (const std::string* hit = cache_.find(text)) return std::string(lineAnswer(*hit));

    if (!file_ || !file_->sameFile(path, st)) {
        auto loaded = std::make_shared<FileLines>();
        loaded->path = path;
        loaded->device = st.st_dev;
        loaded->inode = st.st_ino;
        loaded->size = st.st_size;
        loaded->modified = st.st_mtim;
        loaded->bytes = readFileBytes(path);
        loaded->lines = splitTextLines(loaded->bytes);
        // Installed only when complete; if reading throws, file_ still holds the previous lines.
        file_ = std::move(loaded);
    }
    // Every line but the last one of the file is examined, in file order.
    const std::vector<std::string_view>& lines = file_->lines;
    // Written as i + 1 so that an empty file does not wrap the unsigned count.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (!lineAnswers(lines[i], text)) continue;
        std::string answer(lineAnswer(lines[i]));
        cache_.store(std::string(lines[i]));
        return answer;
    }
    return std::string(text);
}

namespace {

// Alphabetical order, letter case ignored; texts equal but for case by their bytes.
bool alphabetical(const std::string& a, const std::string& b) {
    const bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(upperAscii(x)) < static_cast<unsigned char>(upperAscii(y));
    });
    const bool greater = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), [](char x, char y) {
        return static_cast<unsigned char>(upperAscii(x)) < static_cast<unsigned char>(upperAscii(y));
    });
    // Bytes decide only when neither text comes first without regard to case, so "EN - A" precedes
    // "en - a". This keeps the order consistent, as the sort requires.
    return less || (!greater && a < b);
}

} // namespace

std::vector<std::string> languageChoices(const std::string& appDir, std::vector<std::string>& errors) {
    std::vector<std::string> choices{kEnglishDisplayName};
    std::string folder = appDir;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    folder += "local";
    std::error_code ec;
    // With the error code a missing folder does not throw; the loop is skipped and the list holds
    // English alone.
    std::filesystem::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // "Kivora.NL" has 9 characters and its dot at position 6. The length test guards the
        // index.
        if (name.size() < 3 || name[name.size() - 3] != '.') continue;
        // Kept apart from ec, so a failed type check skips one file instead of ending the loop.
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        try {
            std::string first = readFirstLine(it->path());
            if (first.size() > 5) choices.push_back(std::move(first));
        } catch (const std::exception& e) {
            errors.emplace_back(e.what());
        }
    }
    std::stable_sort(choices.begin(), choices.end(), alphabetical);
    return choices;
}

int preselectedLanguage(const std::vector<std::string>& sortedChoices, const std::string& code) {
    if (sortedChoices.empty()) return -1;
    const std::string prefix = code + " - ";
    int chosen = 0;
    // No break, so the last match wins; a choice shorter than the prefix simply compares unequal.
    for (std::size_t i = 0; i < sortedChoices.size(); ++i)
        if (sortedChoices[i].compare(0, prefix.size(), prefix) == 0) chosen = static_cast<int>(i);
    return chosen;
}

// A choice shorter than two characters is returned whole.
std::string languageCodeOf(const std::string& choice) { return choice.substr(0, 2); }

} // namespace kivora
