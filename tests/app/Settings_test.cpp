/*
 * Checks the settings file's text format from both sides: hand-built text goes through the parser,
 * and saved values go through the formatter and back through the parser. The first eleven values
 * are found by line position, while the language is the line after the section marker, so a line
 * added or lost moves later values. The parser tests work on strings in memory; only the file test
 * touches the disk, in a folder named after the process. The last two tests cover rounding a
 * halved width and keeping the five-entry recent list.
 */
#include "app/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace kivora;
namespace fs = std::filesystem;

namespace {

// Every line gets a break, the last one too, so the text ends the way a saved file does. Tests
// that need an open last line append it themselves.
std::string join(std::initializer_list<const char*> lines, const char* brk = "\r\n") {
    std::string out;
    for (const char* l : lines) out += std::string(l) + brk;
    return out;
}

// Fourteen lines: four window numbers, the splitter, the zoom, five recent entries, one blank
// line, the section marker and the language.
std::string fullFile(const char* language = "NL") {
    return join({"30", "40", "700", "500", "300", "100", "/docs/a.xml", "/docs/b.xml", "", "", "", "", "[SETTINGS]",
                 language});
}

} // namespace

// Leading blanks and one sign are accepted, but a trailing blank or any other character rejects
// the whole text; no numeric prefix is salvaged. The int limits pass, and one step beyond either
// gives no value instead of wrapping.
TEST(SettingsNumber, WholeNumbersWithLeadingBlanksAndSignOnly) {
    struct Case { const char* text; std::optional<int> value; };
    const Case cases[] = {
        {"100", 100},        {" 100", 100},      {"\t \t-5", -5},    {"+7", 7},
        {"0", 0},            {"007", 7},         {"100 ", std::nullopt}, {"1a", std::nullopt},
        {"abc", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt}, {" ", std::nullopt},
        {"1e3", std::nullopt}, {"0x10", std::nullopt}, {"1 0", std::nullopt}, {"--1", std::nullopt},
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt}, {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseSettingsNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(SettingsReader, FullFileGivesEveryValue) {
    const StoredSettings s = parseSettings(fullFile());
    EXPECT_EQ(s.left, 30);
    EXPECT_EQ(s.top, 40);
    EXPECT_EQ(s.width, 700);
    EXPECT_EQ(s.height, 500);
    EXPECT_EQ(s.splitter, 300);
    EXPECT_EQ(s.zoom, "100");
    EXPECT_EQ(s.recent[0], std::optional<std::string>("/docs/a.xml"));
    EXPECT_EQ(s.recent[1], std::optional<std::string>("/docs/b.xml"));
    // A blank recent line that is present reads as an empty string, unlike a line the file doesn't
    // reach, which reads as nullopt.
    EXPECT_EQ(s.recent[4], std::optional<std::string>(""));
    EXPECT_EQ(s.language, std::optional<std::string>("NL"));
}

TEST(SettingsReader, ThreeLineFileLeavesTheRestToDefaults) {
    const StoredSettings s = parseSettings(join({"30", "40", "700"}));
    EXPECT_EQ(s.left, 30);
    EXPECT_EQ(s.top, 40);
    // The width is taken although it stands on the last line; the rule that a line must follow
    // applies to recent entries, not to these numbers.
    EXPECT_EQ(s.width, 700);
    EXPECT_EQ(s.height, std::nullopt);
    EXPECT_EQ(s.splitter, std::nullopt);
    EXPECT_EQ(s.zoom, "");
    for (const auto& r : s.recent) EXPECT_EQ(r, std::nullopt);
    EXPECT_EQ(s.language, std::nullopt);
}

TEST(SettingsReader, InvalidNumbersAreUnreadableLines) {
    EXPECT_EQ(parseSettings(join({"100 ", "x"})).left, std::nullopt);
    EXPECT_EQ(parseSettings(join({"abc", "x"})).left, std::nullopt);
    EXPECT_EQ(parseSettings(join({" 100", "x"})).left, 100);
    // An unreadable line still counts: the next value comes from the next line.
    EXPECT_EQ(parseSettings(join({"", "12"})).top, 12);
}

TEST(SettingsReader, LinesBeforeTheSectionAreSkipped) {
    // The marker must match exactly: accepting "[settings]" would make " [SETTINGS]" the language.
    // Only the first line after the marker counts, so DE is ignored.
    const StoredSettings s = parseSettings(join({"1", "2", "3", "4", "5", "Zoom", "a", "b", "c", "d", "e", "",
                                                 "extra", "[settings]", " [SETTINGS]", "[SETTINGS]", "FR", "DE"}));
    EXPECT_EQ(s.recent[4], std::optional<std::string>("e"));
    EXPECT_EQ(s.language, std::optional<std::string>("FR"));
    EXPECT_EQ(s.zoom, "Zoom");
}

TEST(SettingsReader, RecentEntryIsTakenOnlyWhenALineFollowsIt) {
    // Seven lines: the seventh is the last one and is not taken.
    StoredSettings s = parseSettings(join({"1", "2", "3", "4", "5", "55", "/x.xml"}));
    EXPECT_EQ(s.recent[0], std::nullopt);
    // With eight lines the seventh has a successor and is taken, while the eighth is now the last
    // and leaves the second entry unset.
    s = parseSettings(join({"1", "2", "3", "4", "5", "55", "/x.xml", "/y.xml"}));
    EXPECT_EQ(s.recent[0], std::optional<std::string>("/x.xml"));
    EXPECT_EQ(s.recent[1], std::nullopt);
    EXPECT_EQ(s.language, std::nullopt);
    // The section line as the very last line gives no language.
    s = parseSettings(join({"1", "2", "3", "4", "5", "55", "a", "b", "c", "d", "e", "", "[SETTINGS]"}));
    EXPECT_EQ(s.language, std::nullopt);
    EXPECT_EQ(s.recent[4], std::optional<std::string>("e"));
}

TEST(SettingsReader, LineBreaksOfEveryKindAndNoFinalBreak) {
    // Taking "\r\n" for two breaks would put a blank line after each value, and the fifth line,
    // the splitter, would then read 700 instead of 300.
    for (const char* brk : {"\r\n", "\n", "\r"}) {
        std::string text = join({"30", "40", "700", "500", "300", "100", "/a", "/b", "", "", "", "", "[SETTINGS]"}, brk);
        text += "DE";  // no break after the last line
        const StoredSettings s = parseSettings(text);
        EXPECT_EQ(s.splitter, 300);
        EXPECT_EQ(s.recent[1], std::optional<std::string>("/b"));
        EXPECT_EQ(s.language, std::optional<std::string>("DE"));
    }
}

TEST(SettingsReader, GarbageGivesDefaultsAndNoCrash) {
    std::string binary;
    // The multiplier is odd, so each run of 256 steps yields every byte value once, NUL and both
    // break characters included, and the input is the same on each run.
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 7919) & 0xFF);
    const StoredSettings a = parseSettings(binary);
    (void)a;

    std::string many;
    for (int i = 0; i < 10000; ++i) many += std::to_string(i) + "\r\n";
    const StoredSettings b = parseSettings(many);
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.splitter, 4);
    EXPECT_EQ(b.recent[4], std::optional<std::string>("10"));
    EXPECT_EQ(b.language, std::nullopt);  // no section line anywhere

    // Digits only, so the number is refused for its size and not for a stray character.
    const std::string hugeLine(1 << 20, '7');
    const StoredSettings c = parseSettings(hugeLine + "\r\n" + std::string(1 << 20, 'z') + "\r\n");
    EXPECT_EQ(c.left, std::nullopt);
    EXPECT_EQ(c.top, std::nullopt);
    EXPECT_EQ(c.width, std::nullopt);
    // The explicit length keeps the three NUL bytes; without it the string would end at the first
    // one and be empty.
    EXPECT_EQ(parseSettings(std::string("\0\0\0", 3)).left, std::nullopt);
}

TEST(SettingsWriter, FourteenLinesEndedByCrLf) {
    SettingsToSave s;
    s.left = -8;
    s.top = 0;
    s.width = 1049;
    s.height = 690;
    s.splitter = 519;
    s.zoom = "55";
    s.recent = {"/d/a.xml", "/d/b.xml", "", "", ""};
    s.language = "FR";
    // Four blank lines precede the marker: three unused recent entries and the fixed blank twelfth
    // line.
    EXPECT_EQ(formatSettings(s), "-8\r\n0\r\n1049\r\n690\r\n519\r\n55\r\n/d/a.xml\r\n/d/b.xml\r\n\r\n\r\n\r\n\r\n"
                                 "[SETTINGS]\r\nFR\r\n");
    // Written and read back, every value returns.
    const StoredSettings back = parseSettings(formatSettings(s));
    EXPECT_EQ(back.left, -8);
    EXPECT_EQ(back.splitter, 519);
    EXPECT_EQ(back.recent[1], std::optional<std::string>("/d/b.xml"));
    EXPECT_EQ(back.language, std::optional<std::string>("FR"));
}

TEST(SettingsWriter, EntryWithALineBreakIsWrittenEmptySoNoLineShifts) {
    SettingsToSave s;
    // Written as it is, the first entry would fill two lines and "b.xml" would be read back as the
    // second entry.
    s.recent = {"/d/a\nb.xml", "/d/c.xml", "", "", ""};
    const StoredSettings back = parseSettings(formatSettings(s));
    EXPECT_EQ(back.recent[0], std::optional<std::string>(""));
    EXPECT_EQ(back.recent[1], std::optional<std::string>("/d/c.xml"));
    EXPECT_EQ(back.language, std::optional<std::string>("EN"));
}

TEST(SettingsFile, MissingFileReadsAsNothingAndErrorsThrow) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("kivora-settings-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A missing file is an ordinary result, not an error; the folder and the missing parent below
    // must throw instead.
    EXPECT_EQ(readSettingsFile(dir / "Kivora.cfg"), std::nullopt);

    writeSettingsFile(dir / "Kivora.cfg", SettingsToSave{});
    const auto read = readSettingsFile(dir / "Kivora.cfg");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->language, std::optional<std::string>("EN"));

    fs::create_directories(dir / "folder.cfg");
    EXPECT_THROW(readSettingsFile(dir / "folder.cfg"), std::runtime_error);
    EXPECT_THROW(writeSettingsFile(dir / "missing" / "Kivora.cfg", SettingsToSave{}), std::runtime_error);
    fs::remove_all(dir);
}

TEST(SettingsDefaults, HalfWidthRoundsHalvesToEven) {
    struct Case { int width, half; };
    // 524.5 goes to 524 but 525.5 to 526. Truncation would fail on 1051 (525), and rounding halves
    // up would fail on 1049 (525).
    for (const Case c : {Case{1049, 524}, Case{1051, 526}, Case{780, 390}, Case{7, 4}, Case{5, 2}, Case{0, 0},
                         Case{1, 0}, Case{3, 2}, Case{-5, -2}, Case{-7, -4}})
        EXPECT_EQ(halfRoundedToEven(c.width), c.half) << c.width;
}

TEST(RecentList, OrderMovesAndDrops) {
    std::string entries[5];
    // Copies the array at each call, because plain arrays can't be compared by value.
    auto list = [&] { return std::vector<std::string>(std::begin(entries), std::end(entries)); };
    for (const char* p : {"A", "B", "C", "A"}) addRecentFile(entries, p);
    EXPECT_EQ(list(), (std::vector<std::string>{"A", "C", "B", "", ""}));
    addRecentFile(entries, "A");
    EXPECT_EQ(list(), (std::vector<std::string>{"A", "C", "B", "", ""}));
    addRecentFile(entries, "B");  // from the last used place to the head
    EXPECT_EQ(list(), (std::vector<std::string>{"B", "A", "C", "", ""}));
    for (const char* p : {"D", "E", "F"}) addRecentFile(entries, p);
    EXPECT_EQ(list(), (std::vector<std::string>{"F", "E", "D", "B", "A"}));  // C, the oldest, dropped out
    addRecentFile(entries, "A");  // the fifth entry moves to the head, nothing drops
    EXPECT_EQ(list(), (std::vector<std::string>{"A", "F", "E", "D", "B"}));
    // As a new entry in a full list, "a" pushes out the last one, B.
    addRecentFile(entries, "a");  // letter case makes a different entry
    EXPECT_EQ(list(), (std::vector<std::string>{"a", "A", "F", "E", "D"}));
}
