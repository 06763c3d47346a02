// The official EN 16931 and PEPPOL BIS Billing 3.0 unit tests (VEFA testSet
// files) and example documents, read from ../shared/conformance/ beside the
// repository; each suite is run with its own rule set. Each <test> embeds a
// document and names rules that must fire as an error or a warning, or must
// not fire; only the rules its <assert> names are judged. A test that cannot
// pass is listed below with the reason, and a listed test that starts passing
// fails too, so the list stays true.

#include "checks/Check.h"
#include "checks/En16931.h"
#include "checks/Peppol.h"
#include "base/Files.h"
#include "documents/XmlTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

using namespace kivora;
namespace fs = std::filesystem;

namespace {

// Goes up three levels and then down: /work/repo/tests/fixtures would give
// /work/shared/conformance.
const fs::path kConformance =
    fs::path(KIVORA_FIXTURES).parent_path().parent_path().parent_path() / "shared" / "conformance";

// A number of 0 means the assert gives no count, and then one finding or more is enough.
struct Expectation {
    std::string kind;  // error, warning, success
    std::string rule;
    int number = 0;    // how many findings, when the assert says (number="17")
};

// Without an assert block both expectations and document stay empty, which judge() reports as a
// failure.
struct UnitTest {
    std::string file;
    int number = 0;  // 1-based within the file
    std::vector<Expectation> expectations;
    std::string document;
};

// Tests that cannot pass, as "file#number", with the reason.
struct KnownException {
    // Must be spelled as runSuite() builds it: the file name without its folder, a # and the
    // number.
    const char* test;
    const char* reason;
};
const std::vector<KnownException> kKnownExceptions = {
    // None: every CEN unit test passes.
};

bool isKnownException(const std::string& id) {
    return std::any_of(kKnownExceptions.begin(), kKnownExceptions.end(),
                       [&](const KnownException& k) { return id == k.test; });
}

// The <kind …>RULE</kind> entries of an assert block, with their number attribute.
std::vector<Expectation> expectationsOf(std::string_view block, const std::string& kind) {
    std::vector<Expectation> found;
    // The opening tag is searched without its >, because it may carry attributes such as number.
    const std::string open = "<" + kind, close = "</" + kind + ">";
    for (std::size_t at = block.find(open); at != std::string_view::npos; at = block.find(open, at + 1)) {
        const std::size_t tagEnd = block.find('>', at);
        const std::size_t end = block.find(close, at);
        // An entry that is not closed ends the search; what was found before it is kept.
        if (tagEnd == std::string_view::npos || end == std::string_view::npos) break;
        const std::string_view tag = block.substr(at + open.size(), tagEnd - at - open.size());
        // For the kind error, a tag errors leaves an s here and is passed over, while a bare tag
        // leaves nothing and is accepted.
        if (!tag.empty() && tag[0] != ' ') continue;  // another element whose name starts the same
        Expectation x{kind, std::string(block.substr(tagEnd + 1, end - tagEnd - 1))};
        // A rule of only blanks comes out empty: the first erase removes everything, and in the
        // second the not-found position plus 1 wraps to 0.
        x.rule.erase(0, x.rule.find_first_not_of(" \t\r\n"));
        x.rule.erase(x.rule.find_last_not_of(" \t\r\n") + 1);
        // The 8 skips number=" itself, and stoi stops at the closing quote, so number="17" gives
        // 17.
        if (const std::size_t n = tag.find("number=\""); n != std::string_view::npos) x.number = std::stoi(std::string(tag.substr(n + 8)));
        found.push_back(std::move(x));
    }
    return found;
}

// The <test> elements of a testSet file, each with its asserts and its document.
std::vector<UnitTest> readTestSet(const fs::path& file) {
    const std::string text = readFileBytes(file);
    std::vector<UnitTest> tests;
    std::size_t at = 0;
    while ((at = text.find("<test", at)) != std::string::npos) {
        // The root element testSet begins with the same five characters; the one that follows
        // tells them apart.
        const char next = at + 5 < text.size() ? text[at + 5] : '\0';
        if (next != '>' && next != ' ' && next != '\t' && next != '\n' && next != '\r') {
            at += 5;
            continue;
        }
        const std::size_t end = text.find("</test>", at);
        if (end == std::string::npos) break;
        // A view into text, without a copy. What a test keeps is copied into strings, as text is
        // gone after the return.
        const std::string_view block(text.data() + at, end - at);
        const std::size_t assertEnd = block.find("</assert>");
        UnitTest t;
        t.file = file.filename().string();
        // Tests without an assert are numbered too, so a number always gives the place in the
        // file.
        t.number = static_cast<int>(tests.size()) + 1;
        if (assertEnd != std::string_view::npos) {
            const std::string_view asserts = block.substr(0, assertEnd);
            // Expectations end up grouped by kind, not in the order of the assert; judge() looks
            // at each by itself, so only the order of its messages follows from this.
            for (const char* kind : {"error", "warning", "success"})
                for (Expectation& x : expectationsOf(asserts, kind)) t.expectations.push_back(std::move(x));
            // Everything between the assert and the end of the test is taken as the document. It
            // sits inside another file, so it gets an XML declaration of its own.
            t.document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" +
                         std::string(block.substr(assertEnd + std::string_view("</assert>").size()));
        }
        tests.push_back(std::move(t));
        // Steps over the 7 characters of the closing tag.
        at = end + 7;
    }
    return tests;
}

// Why the test fails, or empty when it passes.
std::string judge(const UnitTest& t, const RuleSet& set) {
    if (t.expectations.empty()) return "no assert";
    XmlTree tree;
    // A document that does not parse becomes this test's reason to fail, so the rest of the suite
    // still runs.
    try {
        tree = XmlTree::parse(t.document);
    } catch (const std::exception& e) {
        return std::string("document does not parse: ") + e.what();
    }
    const CheckReport report = checkDocument(tree, {&set});
    // Without this, a document that was never checked would have no findings and would satisfy
    // every success expectation.
    if (report.verdict == Verdict::NotChecked) return "not checked: " + report.reason;
    // A multiset keeps repeats, which the number attribute needs: a rule that fired 17 times is in
    // here 17 times.
    std::multiset<std::pair<std::string, std::string>> fired;  // (rule, severity)
    for (const Finding& f : report.findings()) fired.insert({f.id, std::string(severityText(f.severity))});
    std::string why;
    for (const Expectation& x : t.expectations) {
        const std::size_t asError = fired.count({x.rule, "error"});
        const std::size_t asWarning = fired.count({x.rule, "warning"});
        // For success this value is not used; the branch below looks at both severities, so a
        // warning alone is enough to fail it.
        const std::size_t asKind = x.kind == "error" ? asError : asWarning;
        std::string fault;
        if (x.kind == "success") {
            if (asError + asWarning > 0) fault = " should not fire";
        } else if (asKind == 0) {
            fault = " should fire as " + x.kind;
        } else if (x.number > 0 && asKind != static_cast<std::size_t>(x.number)) {
            // The count has to be exact: with number 17, both 16 and 18 findings fail.
            fault = " should fire " + std::to_string(x.number) + " times, fired " + std::to_string(asKind);
        }
        if (fault.empty()) continue;
        // All faults are joined into one text, so one run shows every rule that went wrong in this
        // test.
        if (!why.empty()) why += "; ";
        why += x.rule;
        why += fault;
    }
    return why;
}

// Returns nothing because ASSERT_TRUE leaves the function by a plain return. That ends only this
// function, not the test that called it.
void runSuite(const std::string& group, const std::string& folder, const RuleSet& set) {
    const fs::path dir = kConformance / group / folder;
    ASSERT_TRUE(fs::is_directory(dir)) << "missing " << dir << " (the conformance material lies in ../shared/conformance)";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".xml") files.push_back(entry.path());
    // A directory is listed in no particular order; sorting keeps the failures in the same order
    // on each run.
    std::sort(files.begin(), files.end());
    int tests = 0, passed = 0, excused = 0;
    for (const fs::path& file : files)
        for (const UnitTest& t : readTestSet(file)) {
            ++tests;
            const std::string id = t.file + "#" + std::to_string(t.number);
            const std::string why = judge(t, set);
            // Passing or failing is crossed with being listed: a listed test must fail and an
            // unlisted one must pass. The other two combinations are reported.
            if (why.empty()) {
                ++passed;
                EXPECT_FALSE(isKnownException(id)) << id << " passes now: take it off the list of known exceptions";
            } else if (isKnownException(id)) {
                ++excused;
            } else {
                ADD_FAILURE() << id << ": " << why;
            }
        }
    std::cout << "[conformance] " << group << "/" << folder << ": " << passed << " of " << tests << " tests pass ("
              << files.size() << " files, " << excused << " known exceptions)\n";
    // A folder without any tests would otherwise count as a success.
    EXPECT_GT(tests, 0);
}

void expectNoErrors(const fs::path& dir, const RuleSet& set) {
    ASSERT_TRUE(fs::is_directory(dir)) << "missing " << dir;
    int documents = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string ext = entry.path().extension().string();
        // Both spellings are taken because the comparison is case-sensitive, unlike runSuite(),
        // which reads only .xml.
        if (ext != ".xml" && ext != ".XML") continue;
        ++documents;
        // Nothing catches a parse error here: it leaves the loop, and GoogleTest reports it as a
        // failure of the whole test.
        const XmlTree tree = XmlTree::parse(readFileBytes(entry.path()));
        const CheckReport report = checkDocument(tree, {&set});
        // The verdict is checked besides the errors, so a document that was not checked at all
        // fails here, with the reason.
        EXPECT_EQ(report.verdict, Verdict::Valid) << entry.path().filename() << " " << report.reason;
        for (const Finding& f : report.findings())
            if (f.severity == Severity::Error)
                ADD_FAILURE() << entry.path().filename() << ": " << f.id << " at " << f.path << " (line " << f.line << ")";
    }
    std::cout << "[conformance] " << dir.parent_path().filename().string() << "/" << dir.filename().string() << ": "
              << documents << " documents checked with " << set.name() << "\n";
    EXPECT_GT(documents, 0);
}

} // namespace

TEST(Conformance, CenUnitTestsForInvoices) { runSuite("en16931-ubl", "unit-Invoice", en16931RuleSet()); }
TEST(Conformance, CenUnitTestsForCreditNotes) { runSuite("en16931-ubl", "unit-CreditNote", en16931RuleSet()); }
TEST(Conformance, CenExamplesRaiseNoError) { expectNoErrors(kConformance / "en16931-ubl" / "examples", en16931RuleSet()); }
TEST(Conformance, PeppolExamplesRaiseNoEn16931Error) { expectNoErrors(kConformance / "peppol-bis3" / "examples", en16931RuleSet()); }
TEST(Conformance, PeppolExamplesRaiseNoPeppolError) { expectNoErrors(kConformance / "peppol-bis3" / "examples", peppolRuleSet()); }

// The parameter is a folder name, so each folder becomes a test of its own that can be run and can
// fail separately.
class PeppolSuite : public ::testing::TestWithParam<const char*> {};
TEST_P(PeppolSuite, UnitTestsPass) { runSuite("peppol-bis3", GetParam(), peppolRuleSet()); }
INSTANTIATE_TEST_SUITE_P(Conformance, PeppolSuite,
                         ::testing::Values("unit-UBL-PEPPOL", "unit-UBL-DE", "unit-UBL-DK", "unit-UBL-GR", "unit-UBL-IT",
                                           "unit-UBL-NL", "unit-UBL-NO", "unit-UBL-SE"),
                         [](const auto& info) {
                             // A test name may not contain a hyphen, so the common prefix is cut
                             // off: unit-UBL-DE becomes DE.
                             std::string name = std::string(info.param).substr(std::string_view("unit-UBL-").size());
                             return name;
                         });
