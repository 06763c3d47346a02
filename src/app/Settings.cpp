/*
 * Translates between the settings file's text and the structs the window uses, and keeps the
 * recent list in order. Reading goes by line position up to the recent entries and then searches
 * for the section line, so parseSettings and formatSettings must agree on the order of lines. A
 * bad number empties only its own field.
 */
#include "app/Settings.h"

#include "base/Files.h"
#include "base/Lines.h"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <sys/stat.h>

namespace kivora {

std::optional<int> parseSettingsNumber(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
    if (i == line.size()) return std::nullopt;
    // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not.
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(std::numeric_limits<int>::min())
                                        : std::numeric_limits<int>::max();
    std::int64_t value = 0;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Checked after each digit, so value never exceeds 2^31 before the next multiplication and
        // cannot overflow 64 bits, however long the line.
        if (value > limit) return std::nullopt;
    }
    return static_cast<int>(negative ? -value : value);
}

StoredSettings parseSettings(std::string_view bytes) {
    const std::vector<std::string_view> lines = splitTextLines(bytes);
    StoredSettings s;
    std::size_t next = 0;
    auto number = [&]() -> std::optional<int> {
        if (next >= lines.size()) return std::nullopt;
        // The line is used up even when it is no number, so the later fields keep their positions.
        return parseSettingsNumber(lines[next++]);
    };
    s.left = number();
    s.top = number();
    s.width = number();
    s.height = number();
    s.splitter = number();
    if (next < lines.size()) s.zoom = std::string(lines[next++]);

    // A recent entry is taken only when another line follows it; the loop ends
    // at the end of the file.
    bool atEnd = next >= lines.size();
    for (std::size_t i = 0; i < s.recent.size() && !atEnd; ++i) {
        const std::string_view line = lines[next++];
        atEnd = next >= lines.size();
        if (!atEnd) s.recent[i] = std::string(line);
    }
    if (!atEnd) {
        while (next < lines.size() && lines[next] != kSettingsSection) ++next;
        // If the section line was not found, next equals the line count and the language stays
        // empty.
        if (next + 1 < lines.size()) s.language = std::string(lines[next + 1]);
    }
    return s;
}

std::string formatSettings(const SettingsToSave& settings) {
    std::string out;
    auto line = [&out](std::string_view text) {
        out.append(text);
        out.append("\r\n");
    };
    for (int n : {settings.left, settings.top, settings.width, settings.height, settings.splitter})
        line(std::to_string(n));
    line(settings.zoom);
    for (const std::string& entry : settings.recent)
        line(entry.find_first_of("\r\n") == std::string::npos ? std::string_view(entry) : std::string_view());
    line("");
    line(kSettingsSection);
    line(settings.language);
    return out;
}

std::optional<StoredSettings> readSettingsFile(const std::filesystem::path& file) {
    struct stat st {};
    // Any failure of stat counts as no file, not just a missing one.
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    // A folder or a pipe under the name is an error, not a settings file to wait on.
    if (!S_ISREG(st.st_mode))
        throw std::runtime_error("Unable to open file \"" + file.string() + "\": not a regular file");
    return parseSettings(readFileBytes(file));
}

void writeSettingsFile(const std::filesystem::path& file, const SettingsToSave& settings) {
    writeFileAtomically(file, formatSettings(settings));
}

int halfRoundedToEven(int width) {
    const std::int64_t w = width;
    // Integer division drops the fraction toward zero, so negative widths need their own formula:
    // -5 gives -3, which the next line raises to -2. For 7 the floor 3 becomes 4, and for 5 the
    // floor 2 stays.
    std::int64_t lower = w >= 0 ? w / 2 : -((-w + 1) / 2);  // floor(w / 2)
    if (w % 2 != 0 && lower % 2 != 0) ++lower;             // a half: take the even neighbour
    return static_cast<int>(lower);
}

void addRecentFile(std::span<std::string, 5> entries, const std::string& path) {
    if (entries[0] == path) return;
    std::size_t k = entries.size() - 1;  // the slot that is overwritten: the oldest by default
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (entries[i] == path) {
            k = i;
            break;
        }
    }
    // Runs from k downward so that each entry moves before its slot is overwritten. With A B C D E
    // and path C, k is 2 and the result is C A B D E. path must not refer to one of the entries,
    // as it is read again after the shift.
    for (std::size_t j = k; j > 0; --j) entries[j] = std::move(entries[j - 1]);
    entries[0] = path;
}

} // namespace kivora
