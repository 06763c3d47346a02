// The document as the rules read it: namespaces resolved whatever the
// prefixes, the invoice found inside an envelope, paths with positions, and the
// reasons a document is not checked.
#include "CheckFixtures.h"
#include "checks/CheckTexts.h"
#include "checks/RuleDocument.h"

#include <gtest/gtest.h>

using namespace kivora;
using namespace kivora::fixtures;

namespace {

const std::string kInvoiceNs = "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2";
const std::string kCacNs = "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2";
const std::string kCbcNs = "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2";

// The valid invoice with other prefixes: the root, cac and cbc renamed.
std::string withPrefixes(const std::string& root, const std::string& ac, const std::string& bc) {
    std::string x = kValidInvoice;
    // The search resumes behind the inserted text. Starting again at the same place would loop
    // forever whenever the new text contains the old.
    auto replaceAll = [&](const std::string& from, const std::string& to) {
        for (std::size_t at = x.find(from); at != std::string::npos; at = x.find(from, at + to.size())) x.replace(at, from.size(), to);
    };
    // Through placeholders, so swapping cac and cbc works.
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"cac:", "\x01:"}, {"cbc:", "\x02:"},
                                   {"\x01:", ac + ":"}, {"\x02:", bc + ":"}}) {
        // Prefixes are replaced in opening tags, closing tags and declarations, so the same
        // letters in a text stay as they are. Without the detour, the swap would turn cac into cbc
        // and then every cbc, old and new, into cac.
        replaceAll("<" + from, "<" + to);
        replaceAll("</" + from, "</" + to);
        // The substr drops the colon, because a declaration is written xmlns:cac= and not
        // xmlns:cac:=.
        replaceAll("xmlns:" + from.substr(0, from.size() - 1) + "=", "xmlns:" + to.substr(0, to.size() - 1) + "=");
    }
    // With an empty root the invoice keeps its default namespace. Otherwise the default
    // declaration becomes a prefixed one, and the root's opening and closing tags must take that
    // prefix along with it.
    if (!root.empty()) {
        replaceAll("<Invoice xmlns=", "<" + root + ":Invoice xmlns:" + root + "=");
        replaceAll("</Invoice>", "</" + root + ":Invoice>");
    }
    return x;
}

} // namespace

TEST(RuleDocument, ResolvesNamespacesWhateverThePrefixes) {
    // The third set swaps the usual prefixes, so code that went by cac and cbc instead of the
    // namespaces would read every element wrongly.
    for (const auto& [root, ac, bc] : {std::tuple{"", "cac", "cbc"}, {"ns0", "ns1", "ns2"}, {"inv", "cbc", "cac"}, {"x", "a", "b"}}) {
        const std::string doc = withPrefixes(root, ac, bc);
        EXPECT_EQ(checkXml(doc).verdict, Verdict::Valid) << root << " " << ac << " " << bc;
        // A missing total is found and reported with the canonical prefixes.
        const CheckReport r = checkXml(edited(doc, "100.00</" + std::string(bc) + ":TaxExclusiveAmount>", "100.01</" + std::string(bc) + ":TaxExclusiveAmount>"));
        // The total without tax is now 100.01 against lines of 100.00. The edit had to use the
        // document's own prefix, while the path below is expected with cac and cbc for all four
        // sets.
        ASSERT_TRUE(fired(r, "BR-CO-13")) << ac;
        for (const Finding& f : r.findings()) {
            if (f.id == "BR-CO-13") {
                EXPECT_EQ(f.path, "/Invoice[1]/cac:LegalMonetaryTotal[1]/cbc:TaxExclusiveAmount[1]");
            }
        }
    }
}

TEST(RuleDocument, ElementsOfOtherNamespacesAreNotTakenForUblOnes) {
    // cbc:ID bound to a foreign namespace is not the invoice number.
    const std::string doc = edited(kValidInvoice, "<cbc:ID>INV-1</cbc:ID>", "<x:ID xmlns:x=\"urn:example\">INV-1</x:ID>");
    // The local name is still ID, so a lookup that ignored the namespace would find a number and
    // stay silent.
    EXPECT_TRUE(fired(checkXml(doc), "BR-02"));
}

TEST(RuleDocument, ChecksTheInvoiceInsideAnEnvelope) {
    // Cuts off whatever precedes the root, since an XML declaration may stand only at the very
    // start of a document.
    const std::string body = kValidInvoice.substr(kValidInvoice.find("<Invoice"));
    const std::string envelope =
        "<?xml version=\"1.0\"?>\n<StandardBusinessDocument xmlns=\"http://www.unece.org/cefact/namespaces/StandardBusinessDocumentHeader\">\n"
        "<StandardBusinessDocumentHeader><HeaderVersion>1.0</HeaderVersion></StandardBusinessDocumentHeader>\n" +
        edited(body, "<cbc:ID>INV-1</cbc:ID>", "<cbc:ID> </cbc:ID>") + "\n</StandardBusinessDocument>";
    const CheckReport r = checkXml(envelope);
    ASSERT_EQ(r.verdict, Verdict::Invalid);
    const auto findings = r.findings();
    const auto br02 = std::find_if(findings.begin(), findings.end(), [](const Finding& f) { return f.id == "BR-02"; });
    ASSERT_NE(br02, findings.end());
    // The path starts at the outermost element of the file, not at the invoice, so it can be
    // followed in the file as it was received.
    EXPECT_EQ(br02->path, "/StandardBusinessDocument[1]/Invoice[1]");
    EXPECT_EQ(br02->line, 4);
}

TEST(RuleDocument, SaysWhyADocumentIsNotChecked) {
    // Removes the root's own declaration and leaves those for cac and cbc, so the root alone ends
    // up without a namespace.
    const std::string noNamespace = edited(kValidInvoice, "<Invoice xmlns=\"" + kInvoiceNs + "\"", "<Invoice");
    // The reasons separate near cases: an Invoice in another version's namespace is told apart
    // from one without any, and both from an Order, which has a UBL namespace but is neither an
    // invoice nor a credit note. The VAT declarations come once with a default namespace and once
    // with a prefix.
    const std::pair<std::string, std::string_view> cases[] = {
        {noNamespace, kReasonNoNamespace},
        {edited(kValidInvoice, "Invoice-2\"", "Invoice-1\""), kReasonWrongNamespace},
        {"<VATConsignment xmlns=\"http://www.minfin.fgov.be/VATConsignment\"/>", kReasonVatDeclaration},
        {"<ns2:ClientListingConsignment xmlns:ns2=\"http://www.minfin.fgov.be/ClientListingConsignment\"/>", kReasonVatDeclaration},
        {"<Order xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Order-2\"/>", kReasonNotUbl},
        {"<StandardBusinessDocument xmlns=\"http://www.unece.org/cefact/namespaces/StandardBusinessDocumentHeader\"/>", kReasonEmptyEnvelope},
        // A CreditNote root in the Invoice namespace is neither.
        {"<CreditNote xmlns=\"" + kInvoiceNs + "\"/>", kReasonWrongNamespace},
    };
    for (const auto& [xml, reason] : cases) {
        const CheckReport r = checkXml(xml);
        EXPECT_EQ(r.verdict, Verdict::NotChecked) << xml;
        EXPECT_EQ(r.reason, reason) << xml;
        // An unchecked document must not carry findings, or a reader could take it for one that
        // was checked.
        EXPECT_TRUE(r.findings().empty());
    }
}

TEST(RuleDocument, PathsCarryAPositionOnEveryStep) {
    // The new line replaces the closing root tag and therefore ends with it. Its net amount is 0,
    // so the sum of the lines stays at 100.00 and the totals still agree; the price of -1 is what
    // BR-27 reports.
    const std::string second =
        "<cac:InvoiceLine><cbc:ID>2</cbc:ID><cbc:InvoicedQuantity unitCode=\"C62\">1</cbc:InvoicedQuantity>"
        "<cbc:LineExtensionAmount currencyID=\"EUR\">0</cbc:LineExtensionAmount><cac:Item><cbc:Name>Free</cbc:Name>"
        "<cac:ClassifiedTaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>21</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID>"
        "</cac:TaxScheme></cac:ClassifiedTaxCategory></cac:Item><cac:Price><cbc:PriceAmount currencyID=\"EUR\">-1</cbc:PriceAmount>"
        "</cac:Price></cac:InvoiceLine>\n</Invoice>";
    const CheckReport r = checkXml(edited(kValidInvoice, "</Invoice>", second));
    const auto findings = r.findings();
    const auto br27 = std::find_if(findings.begin(), findings.end(), [](const Finding& f) { return f.id == "BR-27"; });
    ASSERT_NE(br27, findings.end());
    // The position counts siblings of the same name: the second InvoiceLine is [2], however many
    // other elements come before it.
    EXPECT_EQ(br27->path, "/Invoice[1]/cac:InvoiceLine[2]/cac:Price[1]/cbc:PriceAmount[1]");
    EXPECT_EQ(br27->term, "BT-146");
    EXPECT_EQ(br27->severity, Severity::Error);
}

TEST(RuleDocument, ReadsValuesAsXPathStringValues) {
    const XmlTree tree = XmlTree::parse("<Invoice xmlns=\"" + kInvoiceNs + "\" xmlns:cbc=\"" + kCbcNs +
                                        "\"><cbc:Note>a<b/>c<![CDATA[<d>]]></cbc:Note><cbc:ID> 7 </cbc:ID></Invoice>");
    const RuleDocument doc(tree, findUblRoot(tree).node);
    const El note = doc.child(doc.root(), cbc(UblName::Note));
    // The text of an element joins its pieces: a, nothing from the empty b, c, and the CDATA
    // content taken literally, so <d> is text and not a tag.
    EXPECT_EQ(doc.text(note), "ac<d>");
    // Spaces are kept, so trimming is left to whoever interprets the value.
    EXPECT_EQ(doc.text(doc.child(doc.root(), cbc(UblName::ID))), " 7 ");
    EXPECT_EQ(doc.path(note), "/Invoice[1]/cbc:Note[1]");
    // A child that does not exist gives kNoEl, which callers can test for.
    EXPECT_EQ(doc.child(doc.root(), cac(UblName::Party)), kNoEl);
}
