// The checks' report in words: the verdict line in its forms, and the HTML
// page with every document text escaped.
#include "checks/ReportHtml.h"

#include <gtest/gtest.h>

using namespace kivora;

namespace {

// The term is the same for all findings made here, since these tests vary the id, severity, text
// and place.
Finding finding(const char* id, Severity severity, std::string message, std::string path, int line) {
    Finding f;
    f.id = id;
    f.severity = severity;
    f.term = "BT-106";
    f.message = std::move(message);
    f.path = std::move(path);
    f.line = line;
    return f;
}

// Builds a report without running any rule, so the wording can be tested with exact counts.
CheckReport reportWith(std::vector<Finding> findings) {
    CheckReport r;
    RuleSetReport s;
    s.set = ruleSetByKey("en16931");
    // The conditional picks the counter itself, not a copy of it, so ++ raises the member of s.
    // The counting has to come before the move on the next line, which takes the findings away.
    for (const Finding& f : findings) (f.severity == Severity::Error ? s.errors : s.warnings)++;
    s.findings = std::move(findings);
    r.sets.push_back(std::move(s));
    // r.errors() draws on the sets, so the set must be in the report before the verdict is
    // derived.
    r.verdict = r.errors() > 0 ? Verdict::Invalid : Verdict::Valid;
    return r;
}

} // namespace

TEST(VerdictLine, SaysEachVerdictInItsForm) {
    const Finding e = finding("BR-CO-10", Severity::Error, "m", "/Invoice", 3);
    const Finding w = finding("UBL-CR-002", Severity::Warning, "m", "/Invoice", 2);
    struct Case {
        CheckReport report;
        std::string expected;
    };
    // The verdict is left as it is by default; the expected text shows that a fresh report counts
    // as not checked.
    CheckReport notChecked;
    notChecked.reason = "The file is not well-formed XML.";
    // With errors present both counts are written out, even 0 warnings; a valid document mentions
    // warnings only if it has some. The detail appears in brackets after the reason and is left
    // out for checked documents.
    const Case cases[] = {
        {reportWith({}), "Valid: EN 16931"},
        {reportWith({w, w}), "Valid: EN 16931 (2 warnings)"},
        {reportWith({e, w}), "1 error, 1 warning"},
        {reportWith({e, e, e}), "3 errors, 0 warnings"},
        {notChecked, "Not checked: The file is not well-formed XML. (detail)"},
    };
    for (const Case& c : cases) EXPECT_EQ(verdictLine(c.report, "detail", {}), c.expected);

    // Every set's name, whatever their number; the words translated.
    CheckReport two = reportWith({});
    // Adding a vector's own element to itself is allowed, even if the vector has to grow.
    two.sets.push_back(two.sets.front());
    EXPECT_EQ(verdictLine(two, "", {}), "Valid: EN 16931, EN 16931");
    // Translates the pattern with its %1, so the number is filled in afterwards. Texts it does not
    // know come back unchanged, hence the mixed "2 fouten, 0 warnings" below.
    const ReportTranslate dutch = [](const std::string& t) {
        return t == "Valid" ? std::string("Geldig") : t == "%1 errors" ? std::string("%1 fouten") : t;
    };
    EXPECT_EQ(verdictLine(reportWith({}), "", dutch), "Geldig: EN 16931");

    // Invalid under several sets: each set's own result.
    CheckReport both = reportWith({w});
    RuleSetReport peppol;
    peppol.set = ruleSetByKey("peppol");
    // This set does not go through reportWith, so its counts are set by hand and must match the
    // list: two errors and one warning.
    peppol.findings = {e, e, w};
    peppol.errors = 2;
    peppol.warnings = 1;
    both.sets.push_back(peppol);
    both.verdict = Verdict::Invalid;
    EXPECT_EQ(verdictLine(both, "", {}), "EN 16931: valid (1 warning) \u00b7 PEPPOL BIS 3.0: 2 errors, 1 warning");
    EXPECT_EQ(verdictLine(reportWith({e, e}), "", dutch), "2 fouten, 0 warnings");
}

TEST(ReportHtml, EscapesDocumentTextsAndHeadsTheTable) {
    // The message already holds an &amp;, which must become &amp;amp; so that the reader sees the
    // document's text as it was written.
    const CheckReport r = reportWith({finding("BR-CO-10", Severity::Error, "Sum <b>&amp; \"x\"", "/Invoice/a<b>", 12)});
    const std::string html = reportHtml(r, "", "Q&A <1>.xml", {});
    EXPECT_NE(html.find("Q&amp;A &lt;1&gt;.xml"), std::string::npos);
    EXPECT_NE(html.find("Sum &lt;b&gt;&amp;amp; &quot;x&quot;"), std::string::npos);
    EXPECT_NE(html.find("/Invoice/a&lt;b&gt;"), std::string::npos);
    EXPECT_EQ(html.find("<b>&amp;amp;"), std::string::npos);
    // The raw file name must not occur anywhere on the page, the title included.
    EXPECT_EQ(html.find("Q&A"), std::string::npos);
    // The positions prove the order: heading, then body, then the finding's row. If the body were
    // missing, its npos would be the largest value and the comparison with the row would fail.
    const std::size_t head = html.find("<thead>"), body = html.find("<tbody>"), row = html.find("BR-CO-10");
    ASSERT_NE(head, std::string::npos);
    EXPECT_LT(head, body);
    EXPECT_LT(body, row);
    EXPECT_NE(html.find("<td>12</td>"), std::string::npos);
    EXPECT_NE(html.find("1 error, 0 warnings"), std::string::npos);
    EXPECT_NE(html.find("Checks with the rule sets: EN 16931 ("), std::string::npos);

    // Not checked: the reason, and no table.
    CheckReport notChecked;
    notChecked.reason = "The document is not a UBL invoice or credit note.";
    const std::string page = reportHtml(notChecked, "", "x.xml", {});
    EXPECT_NE(page.find("Not checked: The document is not a UBL invoice or credit note."), std::string::npos);
    EXPECT_EQ(page.find("<table>"), std::string::npos);
}
