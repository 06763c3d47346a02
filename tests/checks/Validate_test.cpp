// kivora --validate: arguments, one entry per file in argument order whatever
// happens to the file, the JSON shape, and the exit status.
#include "CheckFixtures.h"
#include "checks/CheckTexts.h"
#include "checks/Peppol.h"
#include "checks/Validate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

using namespace kivora;
using namespace kivora::fixtures;
namespace fs = std::filesystem;

namespace {

// Each test works in a directory named after the process id, so test processes running side by
// side do not share files. Tests within one process reuse the same path one after another, which
// works because TearDown removes the whole tree before the next SetUp creates it again.
class ValidateFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kivora-validate-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir_ / name;
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed out. Binary mode keeps the bytes exactly as given.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    // Both strings are overwritten, not appended to, so the checks after a call see the output of
    // that call alone.
    int run(const std::vector<std::string>& args, std::string& out, std::string& err) {
        std::ostringstream o, e;
        const int code = runValidateCommand(args, o, e);
        out = o.str();
        err = e.str();
        return code;
    }
    fs::path dir_;
};

} // namespace

TEST(ValidateArguments, RefusesWhatItCannotDo) {
    // In order: no arguments, no file, an option without its value, an unknown format, a repeated
    // format, then a rule list that is absent, unknown, empty or ends in an empty name, and last
    // an unknown option.
    const std::vector<std::vector<std::string>> wrong = {
        {}, {"--format", "json"}, {"a.xml", "--format"}, {"a.xml", "--format", "xml"}, {"a.xml", "--format", "json", "--format", "text"},
        {"a.xml", "--rules"}, {"a.xml", "--rules", "xrechnung"}, {"a.xml", "--rules", ""}, {"a.xml", "--rules", "en16931,"}, {"a.xml", "--bogus"},
    };
    for (const auto& args : wrong) {
        std::string error;
        EXPECT_FALSE(parseValidateArguments(args, error).has_value()) << ::testing::PrintToString(args);
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    // Options may stand before or after files, and a rule set named twice is kept once. After "--"
    // everything is a file, even "--b.xml".
    const auto r = parseValidateArguments({"--rules", "en16931,en16931", "a.xml", "--format", "json", "--", "--b.xml", "-"}, error);
    ASSERT_TRUE(r.has_value()) << error;
    EXPECT_EQ(r->files, (std::vector<std::string>{"a.xml", "--b.xml", "-"}));
    EXPECT_EQ(r->format, ReportFormat::Json);
    EXPECT_EQ(r->sets, std::vector<const RuleSet*>{&en16931RuleSet()});
    // Leaving out --rules selects the built sets. The comparison is by pointer, so the parser must
    // return the very same RuleSet objects, in the order the next check fixes.
    EXPECT_EQ(parseValidateArguments({"a.xml"}, error)->sets, builtRuleSets());
    EXPECT_EQ(builtRuleSets(), (std::vector<const RuleSet*>{&en16931RuleSet(), &peppolRuleSet()}));
    EXPECT_EQ(parseValidateArguments({"a.xml", "--rules", "peppol"}, error)->sets, std::vector<const RuleSet*>{&peppolRuleSet()});
}

TEST_F(ValidateFiles, EveryFileGetsItsEntryInArgumentOrder) {
    const std::string valid = write("valid.xml", kValidInvoice);
    const std::string invalid = write("invalid.xml", edited(kValidInvoice, "<cbc:ID>INV-1</cbc:ID>", ""));
    const std::string vat = write("vat.xml", "<VATConsignment xmlns=\"http://www.minfin.fgov.be/VATConsignment\"/>");
    const std::string broken = write("broken.xml", "<Invoice><oops></Invoice>");
    const std::string missing = (dir_ / "missing.xml").string();
    // Many copies, so the files are checked on several threads and still reported in order.
    std::vector<std::string> files;
    // Ten rounds of five files give 50 entries, and i % 5 recovers the kind: entry 47 gives 2, the
    // VAT declaration.
    for (int i = 0; i < 10; ++i) files.insert(files.end(), {valid, invalid, vat, broken, missing});
    const std::vector<FileCheck> checks = validateFiles(files, builtRuleSets(), 4);
    ASSERT_EQ(checks.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const FileCheck& c = checks[i];
        EXPECT_EQ(c.file, files[i]);
        switch (i % 5) {
        case 0: EXPECT_EQ(c.report.verdict, Verdict::Valid); break;
        case 1: EXPECT_EQ(c.report.verdict, Verdict::Invalid); break;
        case 2: EXPECT_EQ(c.report.reason, kReasonVatDeclaration); break;
        case 3: EXPECT_EQ(c.report.reason, kReasonNotXml); break;
        case 4: EXPECT_TRUE(c.unreadable); EXPECT_EQ(c.report.reason, kReasonUnreadable); break;
        }
    }
}

TEST_F(ValidateFiles, JsonIsOneArrayWithAnObjectPerFile) {
    const std::string invalid = write("a\"b.xml", edited(kValidInvoice, "<cbc:ID>INV-1</cbc:ID>", ""));
    const std::string vat = write("vat.xml", "<VATConsignment xmlns=\"http://www.minfin.fgov.be/VATConsignment\"/>");
    std::string out, err;
    EXPECT_EQ(run({invalid, vat, "--format", "json"}, out, err), 1);
    EXPECT_EQ(err, "");
    // The missing invoice number has no place of its own, so the finding points at the root
    // element.
    const std::string expected =
        "[\n  {\"file\": " + jsonString(invalid) +
        ", \"verdict\": \"invalid\", \"findings\": [\n"
        "    {\"id\": \"BR-02\", \"severity\": \"error\", \"term\": \"BT-1\", \"message\": \"The invoice must have an invoice number (BT-1).\", "
        "\"path\": \"/Invoice[1]\", \"line\": 2}\n  ]},\n"
        "  {\"file\": " + jsonString(vat) +
        ", \"verdict\": \"not-checked\", \"reason\": \"The document is a tax declaration, not an invoice: the rules apply to invoices and credit notes.\", "
        "\"findings\": []}\n]\n";
    EXPECT_EQ(out, expected);
    // The expected text is itself built with jsonString, so an unescaped quote would match on both
    // sides. This check looks for the escaped form on its own.
    EXPECT_NE(out.find("a\\\"b.xml"), std::string::npos);
}

TEST_F(ValidateFiles, ExitStatusSaysWhetherAllAreValid) {
    const std::string valid = write("valid.xml", kValidInvoice);
    const std::string warned = write("warned.xml", edited(kValidInvoice, "<cbc:ID>INV-1</cbc:ID>", "<cbc:UUID>1</cbc:UUID><cbc:ID>INV-1</cbc:ID>"));
    const std::string invalid = write("invalid.xml", edited(kValidInvoice, "<cbc:ID>INV-1</cbc:ID>", ""));
    const std::string other = write("order.xml", "<Order xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Order-2\"/>");
    std::string out, err;
    EXPECT_EQ(run({valid, warned}, out, err), 0) << "warnings only is valid";
    EXPECT_NE(out.find("warned.xml: valid (EN 16931, PEPPOL BIS 3.0): 0 errors, 1 warning\n  warning UBL-CR-005 line 4: "), std::string::npos) << out;
    EXPECT_EQ(run({valid, invalid}, out, err), 1);
    EXPECT_EQ(run({valid, other}, out, err), 1) << "not checked is not valid";
    // The unreadable file decides the status: the invalid file in the same run would give only 1.
    EXPECT_EQ(run({valid, (dir_ / "gone.xml").string(), invalid}, out, err), 2);
    EXPECT_NE(err.find("cannot read " + (dir_ / "gone.xml").string()), std::string::npos);
    EXPECT_NE(out.find("invalid.xml: invalid"), std::string::npos) << "the other files are still checked";
    EXPECT_EQ(run({"--format", "yaml", valid}, out, err), 2);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("Usage: kivora --validate"), std::string::npos);
}

TEST(JsonString, EscapesWhatJsonRequiresAndRepairsBrokenUtf8) {
    EXPECT_EQ(jsonString("plain"), "\"plain\"");
    // The input holds a backslash followed by the letter n, and then a real newline. The first
    // becomes two backslashes and an n, the second the escape \n.
    EXPECT_EQ(jsonString("q\"b\\n\nt\tc\x01"), "\"q\\\"b\\\\n\\nt\\tc\\u0001\"");
    EXPECT_EQ(jsonString("caf\xC3\xA9 \xE2\x82\xAC"), "\"caf\xC3\xA9 \xE2\x82\xAC\"");
    // FF can never occur in UTF-8 and C3 lacks its second byte, so each becomes a U+FFFD of its
    // own.
    EXPECT_EQ(jsonString("bad\xFF\xC3"), "\"bad\xEF\xBF\xBD\xEF\xBF\xBD\"");
}
