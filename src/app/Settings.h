#pragma once
// The settings file (ConfigDir + "Kivora.cfg") and the recent-documents list.
// Reading and writing are pure text work here; the main window applies the
// values to its controls.

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kivora {

inline constexpr const char* kSettingsFileName = "Kivora.cfg";
inline constexpr const char* kSettingsSection = "[SETTINGS]";

// What a settings file holds. An empty optional is a line that cannot be read
// (missing, or not a whole number for lines 1 to 5): the caller applies its default.
struct StoredSettings {
    std::optional<int> left;      // line 1
    std::optional<int> top;       // line 2
    std::optional<int> width;     // line 3
    std::optional<int> height;    // line 4
    std::optional<int> splitter;  // line 5: left edge of the splitter in the window
    std::string zoom;             // line 6: the zoom selector's text; empty when missing
    // Lines 7 to 11; an empty optional leaves the entry as it was.
    std::array<std::optional<std::string>, 5> recent;
    std::optional<std::string> language;  // the line after "[SETTINGS]"
};

// The values written, in file order.
struct SettingsToSave {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int splitter = 0;
    std::string zoom;
    std::array<std::string, 5> recent;
    std::string language = "EN";
};

// A whole number as the settings file holds it: leading blanks and tabs, an
// optional sign, decimal digits and nothing after them. Empty text, any other
// character and values outside 32 bits give nothing.
std::optional<int> parseSettingsNumber(std::string_view line);

// Reads the lines of a settings file: lines 1 to 11 by position, then the
// language from the line that follows "[SETTINGS]".
StoredSettings parseSettings(std::string_view bytes);

// The fourteen lines, each ended by CR LF. A recent entry holding a line break
// would shift every later line, so it is written as an empty entry.
std::string formatSettings(const SettingsToSave& settings);

// Reads the file; nothing when it does not exist. Throws std::runtime_error when
// it exists but cannot be read.
std::optional<StoredSettings> readSettingsFile(const std::filesystem::path& file);

// Writes the file through a temporary file renamed over it. Throws std::runtime_error.
void writeSettingsFile(const std::filesystem::path& file, const SettingsToSave& settings);

// Half of a width, rounded to the nearest whole number, halves to the even one.
int halfRoundedToEven(int width);

// Recente_VoegToe: puts a path at the head of the five recent entries (entry 0
// the newest). Entries compare exactly, letter case included; an entry already
// in the list moves to the head, otherwise the oldest entry drops out.
void addRecentFile(std::span<std::string, 5> entries, const std::string& path);

} // namespace kivora
