#include "app/Translation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace kivora;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// A program folder of its own with a folder "local" for language files.
class TranslationTest : public ::testing::Test {
protected:
    void SetUp() override {
        appDir_ = fs::path(::testing::TempDir()) / ("kivora-translation-" + std::to_string(::getpid()));
        fs::create_directories(appDir_ / "local");
    }
    void TearDown() override { fs::remove_all(appDir_); }

    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(appDir_ / "local" / name, std::ios::binary) << bytes;
    }
    std::string appDir() const { return appDir_.string() + "/"; }
    std::string translate(const std::string& text, std::string language = "XX") {
        return translator_.translate(appDir(), language, text);
    }

    fs::path appDir_;
    Translator translator_;
};

} // namespace

TEST(TranslationMatch, TextAnywhereInTheLineAndPrefixOfTheSameLength) {
    struct Case { const char* line; const char* text; bool answers; };
    const Case cases[] = {
        {"Name;Naam", "Name", true},
        {"Name;Naam", "Nam", false},
        {"Name;Naam", "Names", false},
        {"Land;Name", "Name", true},     // the text may stand after the semicolon
        {"Name Naam", "Name", false},    // no semicolon answers nothing
        {";Name", "Name", false},
        {"Text;a;b", "Text", true},
        {"name;Naam", "Name", false},    // letter case counts
        {"Nam;Name", "Nam", true},
        {"Fee;Frais", "TVA", false},
    };
    for (const Case& c : cases) EXPECT_EQ(lineAnswers(c.line, c.text), c.answers) << c.line << " / " << c.text;
    EXPECT_EQ(lineAnswer("Text;a;b"), "a;b");
    EXPECT_EQ(lineAnswer("Name;"), "");
}

TEST(TranslationCacheTest, EntriesAreWrittenInTurnAndSearchedInEntryOrder) {
    TranslationCache cache;
    EXPECT_EQ(cache.index(), 0);
    EXPECT_EQ(cache.find("Name"), nullptr);
    for (int i = 1; i <= 20; ++i) cache.store("K" + std::to_string(100 + i) + ";v" + std::to_string(i));
    EXPECT_EQ(cache.index(), 20);
    EXPECT_EQ(cache.entry(1), "K101;v1");
    cache.store("K121;v21");  // after entry 20 back to entry 1
    EXPECT_EQ(cache.index(), 1);
    EXPECT_EQ(cache.entry(1), "K121;v21");
    EXPECT_EQ(cache.find("K101"), nullptr);
    ASSERT_NE(cache.find("K120"), nullptr);
    EXPECT_EQ(*cache.find("K120"), "K120;v20");
    // Two entries answering: the lower entry number wins, not the newer line.
    cache.store("Land;Name");
    cache.store("Name;Naam");
    EXPECT_EQ(*cache.find("Name"), "Land;Name");
    cache.clear();
    EXPECT_EQ(cache.index(), 0);
    EXPECT_EQ(cache.find("K120"), nullptr);
    EXPECT_EQ(cache.entry(20), "");
}

TEST_F(TranslationTest, MissingFileFallsBackToEnglish) {
    std::string language = "EN";
    EXPECT_EQ(translator_.translate(appDir(), language, "Name"), "Name");
    EXPECT_EQ(language, "EN");
    language = "NL";  // no Kivora.NL in this folder
    EXPECT_EQ(translator_.translate(appDir(), language, "Name"), "Name");
    EXPECT_EQ(language, "EN");
    // A code that would lead out of the folder names no file, even when one is there.
    write("Kivora.XX", "XX - Test\nName;Naam\nend\n");
    language = "../local/Kivora.XX";
    EXPECT_EQ(translator_.translate(appDir(), language, "Name"), "Name");
    EXPECT_EQ(language, "EN");
}

TEST_F(TranslationTest, MatchingRuleOverTheFile) {
    write("Kivora.XX", "XX - Test\n"
                       "Land;Name\n"
                       "Name;Naam\n"
                       "Text;Tekst;met;puntkomma\n"
                       "N;Een letter\n"
                       "zonder puntkomma Names\n"
                       "Last;Laatste\n");
    struct Case { const char* text; const char* expected; };
    const Case cases[] = {
        {"Name", "Name"},    // the first answering line in file order: "Land;Name"
        {"Land", "Name"},
        {"Text", "Tekst;met;puntkomma"},
        {"N", "N"},          // one-byte texts are never looked up
        {"", ""},
        {"Nam", "Nam"},
        {"Names", "Names"},  // the line without semicolon answers nothing
        {"Last", "Last"},    // the last line of the file is never used
        {"Other", "Other"},
    };
    for (const Case& c : cases) EXPECT_EQ(translate(c.text), c.expected) << c.text;
}

TEST_F(TranslationTest, LastLineIsNeverUsedWithOrWithoutFinalBreak) {
    write("Kivora.XX", "XX - Test\r\nName;Naam\r\nLast;Laatste\r\n");
    EXPECT_EQ(translate("Name"), "Naam");
    EXPECT_EQ(translate("Last"), "Last");
    write("Kivora.XY", "XY - Test\nName;Nom\nLast;Dernier");
    EXPECT_EQ(translate("Last", "XY"), "Last");
    EXPECT_EQ(translate("Name", "XY"), "Nom");
    // An empty line after it makes the line before it count.
    write("Kivora.XZ", "XZ - Test\nLast;Letzte\n\n");
    EXPECT_EQ(translate("Last", "XZ"), "Letzte");
}

TEST_F(TranslationTest, CacheAnswersBeforeTheFile) {
    write("Kivora.XX", "XX - Test\n"
                       "Name;Naam\n"
                       "Land;Land (Name)\n"
                       "end\n");
    EXPECT_EQ(translate("Name"), "Naam");
    translator_.clearCache();
    // Once "Land;Land (Name)" answered, it stands in the cache and answers "Name" too.
    EXPECT_EQ(translate("Land"), "Land (Name)");
    EXPECT_EQ(translate("Name"), "Land (Name)");
    EXPECT_EQ(translator_.cache().index(), 1);
    // Emptied (the language changed): file order again.
    translator_.clearCache();
    EXPECT_EQ(translate("Name"), "Naam");
}

TEST_F(TranslationTest, CacheHoldsTheTwentyLinesThatAnsweredLast) {
    std::string file = "XX - Test\nName;Naam\nLand;Land (Name)\n";
    for (int i = 0; i < 20; ++i) file += "Key" + std::to_string(10 + i) + ";Value" + std::to_string(i) + "\n";
    write("Kivora.XX", file + "end\n");
    EXPECT_EQ(translate("Land"), "Land (Name)");
    EXPECT_EQ(translate("Name"), "Land (Name)");  // from the cache
    for (int i = 0; i < 19; ++i) translate("Key" + std::to_string(10 + i));
    EXPECT_EQ(translator_.cache().index(), 20);
    EXPECT_EQ(translate("Name"), "Land (Name)");  // entry 1 still holds it
    translate("Key29");                            // the 21st line overwrites entry 1
    EXPECT_EQ(translator_.cache().index(), 1);
    EXPECT_EQ(translate("Name"), "Naam");
}

TEST_F(TranslationTest, ChangedFileIsReadAgainAndLanguageChangeEmptiesTheCache) {
    write("Kivora.XX", "XX - Test\nName;Naam\nOpen;Openen\nend\n");
    write("Kivora.YY", "YY - Test\nName;Nom\nend\n");
    EXPECT_EQ(translate("Open"), "Openen");
    write("Kivora.XX", "XX - Test\nName;Naam\nOpen;Open gedaan\nText;Tekst\nend\n");
    EXPECT_EQ(translate("Text"), "Tekst");
    EXPECT_EQ(translate("Open"), "Openen");  // still in the cache
    EXPECT_EQ(translate("Name"), "Naam");
    // The cache never answers with another language's line.
    EXPECT_EQ(translate("Name", "YY"), "Nom");
    EXPECT_EQ(translator_.cache().entry(1), "Name;Nom");
}

TEST_F(TranslationTest, InvalidUtf8AndBinaryFilesFollowTheSameRule) {
    write("Kivora.XX", "XX - \xff\xfe\n\xc3\x28;\xff\xff\nName;N\xe4me\0x\nend"s);
    EXPECT_EQ(translate("\xc3\x28"), "\xff\xff");
    EXPECT_EQ(translate("Name"), "N\xe4me\0x"s);
}

TEST_F(TranslationTest, SettingsWindowListsLanguageFilesSorted) {
    write("Kivora.NL", "NL - Nederlands\nName;Naam\n");
    write("Kivora.FR", "FR - Français\r\n");
    write("Kivora.XX", "XX - \nName;x\n");   // first line of 5 characters: not listed
    write("Kivora.de", "de - deutsch");       // no line break at all
    write("Kivora.ABC", "AB - Three letters\n");
    write("readme.txt", "Read me first please\n");
    write("Kivora.EN", "EN - English (file)\n");
    fs::create_directories(appDir_ / "local" / "sub.AB");
    std::ofstream(appDir_ / "local" / "sub.AB" / "Kivora.IT", std::ios::binary) << "IT - Italiano\n";

    std::vector<std::string> errors;
    const std::vector<std::string> choices = languageChoices(appDir(), errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(choices, (std::vector<std::string>{"de - deutsch", "EN - English", "EN - English (file)",
                                                 "FR - Français", "NL - Nederlands"}));
    EXPECT_EQ(preselectedLanguage(choices, "NL"), 4);
    EXPECT_EQ(preselectedLanguage(choices, "EN"), 2);  // the last item that begins with "EN - "
    EXPECT_EQ(preselectedLanguage(choices, "ZZ"), 0);  // none: the first item
    EXPECT_EQ(preselectedLanguage(choices, "N"), 0);
    EXPECT_EQ(preselectedLanguage({}, "NL"), -1);
    EXPECT_EQ(languageCodeOf("FR - Français"), "FR");

    fs::remove_all(appDir_ / "local");
    EXPECT_EQ(languageChoices(appDir(), errors), (std::vector<std::string>{"EN - English"}));
}
