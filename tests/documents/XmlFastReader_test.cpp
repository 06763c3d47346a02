// The fast reader against expat: on every document either it declines, or the
// two trees are the same through every accessor. What expat refuses it always
// declines, so every message still comes from expat.
#include "../TestFiles.h"
#include "XmlTreeDiff.h"
#include "documents/XmlTree.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kivora;
namespace fs = std::filesystem;

namespace {

// "" when the fast reader declines or agrees with expat; otherwise what went wrong.
std::string disagreement(std::string_view bytes) {
    const std::optional<XmlTree> fast = detail::parseFast(bytes);
    // Declining counts as agreement here, so a test that needs the document accepted must check
    // parseFast itself.
    if (!fast) return {};
    // Expat reports malformed input by throwing. An exception at this point means the fast reader
    // took a document that expat rejects, and it is returned as text so that the caller's
    // comparison fails with the reason.
    try {
        const XmlTree expat = detail::parseWithExpat(bytes);
        const std::string difference = kivora::testing::treeDifference(*fast, expat);
        return difference.empty() ? "" : "trees differ: " + difference;
    } catch (const std::exception& e) {
        return std::string("the fast reader accepted what expat refuses: ") + e.what();
    }
}

// Gives expat's error text, or an empty string when expat accepts the document. Callers use the
// empty result to detect a case that is not malformed after all.
std::string expatMessage(std::string_view bytes) {
    try {
        (void)detail::parseWithExpat(bytes);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

} // namespace

TEST(XmlFastReader, AgreesWithExpatOnTheCorpusAndTheSamples) {
    // The samples folder is found two levels above the fixtures folder, so moving either one
    // breaks this path.
    const fs::path samples = fs::path(KIVORA_FIXTURES).parent_path().parent_path() / "samples";
    std::vector<fs::path> files;
    for (const fs::path& dir : {kivora::testing::corpusDir(), samples, fs::path(KIVORA_FIXTURES)})
        if (fs::is_directory(dir))
            for (const auto& e : fs::recursive_directory_iterator(dir))
                if (e.is_regular_file()) files.push_back(e.path());
    // Folders that do not exist are skipped above, so without this minimum the test could pass
    // having compared next to nothing.
    ASSERT_GT(files.size(), 10u);
    int accepted = 0;
    for (const fs::path& f : files) {
        const std::string bytes = kivora::testing::readFile(f);
        // Not fatal, so one run lists every file on which the readers differ.
        EXPECT_EQ(disagreement(bytes), "") << f;
        accepted += detail::parseFast(bytes).has_value();
    }
    // The invoices the program ships as samples are what the fast reader is for.
    for (const auto& e : fs::directory_iterator(samples))
        if (e.path().extension() == ".xml")
            EXPECT_TRUE(detail::parseFast(kivora::testing::readFile(e.path()))) << e.path();
    // Since declining counts as agreement, a reader that declined everything would pass the
    // comparison. This count rules that out.
    EXPECT_GT(accepted, 50);
}

// Documents the fast reader reads itself, each with a rule it must follow as expat does.
TEST(XmlFastReader, ReadsWhatInvoicesHoldAsExpatDoes) {
    // Each document must be accepted, not merely agreed upon. As an example of the rules, the
    // attribute text x, tab, y, CR LF, z, CR, w, LF, v has to become "x y z w v", with CR LF
    // giving one space, while the same characters written as references stay what they are.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"byte order mark counts in offsets", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<r>x</r>"},
        {"declaration in every allowed form",
         "<?xml\tversion='1.0'\r\nencoding = \"uTf-8\" standalone=\"no\" ?><r/>"},
        {"declaration with standalone only", "<?xml version=\"1.0\" standalone='yes'?>\n<r/>\n"},
        {"empty-element tags and end tags with blanks", "<r><a b=\"1\" /><c/></r >"},
        {"line ends in text: CR LF and lone CR become LF, lines counted",
         "<r>a\r\nb\rc\r\n<d>\r\r</d>\r\n  x\r</r>"},
        {"attribute values: tab, LF, CR each one space, CR LF one, references kept",
         "<r a=\"x\ty\r\nz\rw\nv\" b='&#10;&#13;&#9;&#x20;' c=\"&lt;&gt;&amp;&apos;&quot;\" d='\"' e=\">\"/>"},
        {"references in text, leading zeros, the largest character",
         "<r>&lt;&gt;&amp;&apos;&quot;&#x41;&#0065;&#x10FFFF;&#xfffd;</r>"},
        {"references that give white space only make a node", "<r><a>&#32;</a><b> &#9; </b><c>&#10;</c></r>"},
        {"UTF-8 of every length, DEL and C1 characters",
         "<r a=\"\xC3\xA9\">\x7F\xC2\x80\xE2\x82\xAC\xEF\xBF\xBD\xF0\x90\x80\x80\xF4\x8F\xBF\xBF</r>"},
        {"comments, instructions and CDATA sections in and around the root",
         "<!-- before --><?before x?>\n<r><!-- c --><?pi  data ?><?pi?><![CDATA[]]><![CDATA[a]]]>b<!---->"
         "<![CDATA[<&>]]></r>\n<!--after-->\n<?after?>\n"},
        {"line ends in comments, instructions and CDATA", "<r><!--a\r\nb\rc--><?p a\r\nb?><![CDATA[a\r\nb\r]]></r>"},
        {"text around CDATA and comments", "<r>x<![CDATA[y]]>z<!--c--> w <?p?>v</r>"},
        {"brackets in text that do not close a CDATA section", "<r>] ]] ]>]]&gt; ]] ></r>"},
        {"names with colons, dots, dashes and underscores",
         "<:r x:=\"1\" _=\"2\" a.b-c=\"3\" xml:lang=\"nl\"><a:b:c xmlns:a=\"u\"/></:r>"},
        {"namespaces in scope", "<a:b xmlns:a=\"u\" xmlns=\"d\" a:c=\"1\"><x xmlns=\"v\"><a:y/></x><z xmlns=\"\"/></a:b>"},
        {"instructions whose target only starts with xml", "<?xml-stylesheet href=\"a\"?><r><?xml-foo?><?xmlx?></r>"},
        {"many attributes, caption order", "<r z=\"1\" y=\"2\" x=\"3\" w=\"4\" v=\"5\" u=\"6\" t=\"7\" s=\"8\" r=\"9\" "
                                           "q=\"10\" p=\"11\" o=\"12\" n=\"13\" m=\"14\" l=\"15\" k=\"16\" j=\"17\" "
                                           "aa=\"18\" b=\"19\"/>"},
        {"white space and line breaks inside tags", "<r\n a\r\n=\r\n'1'\t\r\nb = \"2\"\n>\n<s\n/></r\n>"},
        {"trailing blanks kept aside of the caption", "<r><a>x \t\n</a><!-- c \n--><?p d \t?></r>"},
        {"deep nesting", [] {
             // Builds 300 nested elements around a single "t", 2101 bytes in all. A fixed depth
             // limit below 300 in the fast reader would make it decline and fail the case.
             std::string s;
             for (int k = 0; k < 300; ++k) s += "<e>";
             s += "t";
             for (int k = 0; k < 300; ++k) s += "</e>";
             return s;
         }()},
    };
    for (const auto& [name, xml] : cases) {
        SCOPED_TRACE(name);
        // Must come before the comparison, which would also return an empty string for a declined
        // document. Being fatal, it ends the whole test at the first case that is declined.
        ASSERT_TRUE(detail::parseFast(xml).has_value());
        EXPECT_EQ(disagreement(xml), "");
        EXPECT_FALSE(findXmlProblem(xml).has_value());
    }
}

// Malformed documents, one for each rule the fast reader checks: it declines
// them all, so the message, line and column are expat's, in the tree and in
// findXmlProblem alike.
TEST(XmlFastReader, LeavesEveryErrorToExpat) {
    // Writes a0 to a39 and then a17 again, as the 41st attribute. The two are 23 places apart, so
    // a duplicate check that looks only at neighbours or at a short list would miss it.
    std::string manyAttributes = "<r";
    for (int k = 0; k < 40; ++k) manyAttributes += " a" + std::to_string(k) + "=\"1\"";
    manyAttributes += " a17=\"2\"/>";
    // The documents are std::string because one contains a NUL: its length of 8 is given
    // explicitly, otherwise the literal would end after "<r>" and test an unclosed root instead.
    // When adding bytes, note that a hex escape swallows any hex digits that follow it, so split
    // the literal there.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"control character in text", "<r>\x01</r>"},
        {"control character in an attribute", "<r a='\x1F'/>"},
        {"control character in a comment", "<r><!--\x0B--></r>"},
        {"control character in CDATA", "<r><![CDATA[\x0C]]></r>"},
        {"control character in an instruction", "<r><?p \x7?></r>"},
        {"NUL", std::string("<r>\0</r>", 8)},
        {"U+FFFE", "<r>\xEF\xBF\xBE</r>"},
        {"U+FFFF in an attribute", "<r a='\xEF\xBF\xBF'/>"},
        {"surrogate encoded in UTF-8", "<r>\xED\xA0\x80</r>"},
        {"overlong two bytes", "<r>\xC0\xAF</r>"},
        {"overlong three bytes", "<r>\xE0\x80\xAF</r>"},
        {"overlong four bytes", "<r>\xF0\x80\x80\xAF</r>"},
        {"beyond U+10FFFF", "<r>\xF4\x90\x80\x80</r>"},
        {"lead byte F5", "<r>\xF5\x80\x80\x80</r>"},
        {"truncated sequence", "<r>\xC3</r>"},
        {"lone continuation byte", "<r>\x80</r>"},
        {"'<' in an attribute value", "<r a='<'/>"},
        {"']]>' in text", "<r>a]]>b</r>"},
        {"'--' inside a comment", "<r><!-- a -- b --></r>"},
        {"comment closed by '--->'", "<r><!-- a ---></r>"},
        {"unclosed comment", "<r><!-- a -></r>"},
        {"duplicate attribute", "<r a='1' a='2'/>"},
        {"duplicate among many attributes", manyAttributes},
        {"no blank between attributes", "<r a='1'b='2'/>"},
        {"unquoted attribute", "<r a=1/>"},
        {"attribute without value", "<r a/>"},
        {"end tag does not match", "<r></s>"},
        {"crossed elements", "<r><a><b></a></b></r>"},
        {"unclosed root", "<r><a/>"},
        {"unfinished start tag", "<r"},
        {"two root elements", "<r/><s/>"},
        {"no root element", "<!-- only a comment -->"},
        {"empty document", ""},
        {"text before the root", "x<r/>"},
        {"text after the root", "<r/>x"},
        {"reference outside the root", "<r/>&amp;"},
        {"character reference to NUL", "<r>&#0;</r>"},
        {"character reference to a control", "<r>&#x1;</r>"},
        {"character reference to a surrogate", "<r>&#xD800;</r>"},
        {"character reference to U+FFFE", "<r a='&#xFFFE;'/>"},
        {"character reference beyond U+10FFFF", "<r>&#x110000;</r>"},
        {"character reference with a capital X", "<r>&#X41;</r>"},
        {"character reference without digits", "<r>&#;&#x;</r>"},
        {"character reference not closed", "<r>&#65</r>"},
        {"bare ampersand", "<r>a & b</r>"},
        {"undeclared entity", "<r>&nbsp;</r>"},
        {"declaration not at the start", " <?xml version='1.0'?><r/>"},
        {"declaration inside the root", "<r><?xml version='1.0'?></r>"},
        {"instruction named xml in another case", "<r><?XmL x?></r>"},
        {"instruction without blank after its target", "<r><?p?x?></r>"},
        {"declaration without version", "<?xml encoding='UTF-8'?><r/>"},
        {"declaration with a bad standalone", "<?xml version='1.0' standalone='maybe'?><r/>"},
        {"declaration with an unknown encoding", "<?xml version='1.0' encoding='UTF8'?><r/>"},
        {"tag with a bad name start", "<r><1a/></r>"},
        {"end tag with attributes", "<r></r a='1'>"},
    };
    for (const auto& [name, xml] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(detail::parseFast(xml).has_value());
        const std::string message = expatMessage(xml);
        // An empty message means that expat accepted the document, so the case belongs in another
        // list and the checks below would have nothing to compare with.
        ASSERT_NE(message, "");
        // Goes through the public entry point, which has to fall back to expat after the fast
        // reader declines and pass on its message unchanged.
        try {
            (void)XmlTree::parse(xml);
            // Reached only when parse returns normally. It records the failure without throwing,
            // so the handler below does not see it.
            ADD_FAILURE() << "parsed";
        } catch (const std::exception& e) {
            EXPECT_EQ(e.what(), message);
        }
        // findXmlProblem reports the same error as separate fields instead of an exception, and
        // must not disagree with the message above.
        const std::optional<XmlProblem> problem = findXmlProblem(xml);
        ASSERT_TRUE(problem.has_value());
        // Looks for a part, not for equality, because the exception text also contains the
        // position.
        EXPECT_NE(message.find(problem->message), std::string::npos) << message;
        // Rebuilds the position in the wording of the exception text, "line L, column C", so
        // changing that wording in one place breaks this check.
        EXPECT_NE(message.find("line " + std::to_string(problem->line) + ", column " + std::to_string(problem->column)),
                  std::string::npos)
            << message;
    }
}

// Well-formed documents outside what the fast reader handles: expat reads them
// as before.
TEST(XmlFastReader, LeavesOtherDocumentsToExpat) {
    // In the UTF-16 case the two-byte mark and four characters of two bytes each make 10 bytes.
    // The length is passed explicitly because the zero bytes would otherwise end the string early.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"a DOCTYPE", "<!DOCTYPE r><r/>"},
        {"an internal entity", "<!DOCTYPE r [<!ENTITY e 'x'>]><r>&e;</r>"},
        {"ISO-8859-1", "<?xml version='1.0' encoding='ISO-8859-1'?><r>\xE9</r>"},
        {"UTF-16 with its byte order mark", std::string("\xFF\xFE<\0r\0/\0>\0", 10)},
        {"an element name outside ASCII", "<r><\xC3\xA9t\xC3\xA9/></r>"},
        {"an attribute name outside ASCII", "<r a\xC3\xA9='1'/>"},
        {"version 1.1", "<?xml version='1.1'?><r/>"},
    };
    for (const auto& [name, xml] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(detail::parseFast(xml).has_value());
        // Not guarded by a handler: if expat refused one of these documents, the exception would
        // fail the test.
        const XmlTree expat = detail::parseWithExpat(xml);
        // Compares what callers of parse receive with expat's own tree, so the fallback must not
        // lose or change anything.
        EXPECT_EQ(kivora::testing::treeDifference(XmlTree::parse(xml), expat), "");
        // Declining is not an error in the document, so no problem may be reported for it.
        EXPECT_FALSE(findXmlProblem(xml).has_value());
    }
}
