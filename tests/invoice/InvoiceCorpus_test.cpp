// The model read from the real public documents in ../shared/corpus.

#include "base/Files.h"
#include "invoice/Invoice.h"
#include "invoice/ModelJson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace kivora;
namespace fs = std::filesystem;

namespace {

// KIVORA_SHARED is a macro that must expand to something a path can be built from, so the build
// has to define it for this test.
const fs::path kCorpus = fs::path(KIVORA_SHARED) / "corpus";

// The tree travels with the model because values in the model hold node numbers, which mean
// something only in the tree they were read from.
struct Loaded {
    XmlTree tree;
    Invoice model;
};

// Nothing is caught here, so a file that cannot be read or parsed fails the calling test.
Loaded load(const std::string& relative) {
    Loaded l{XmlTree::parse(readFileBytes(kCorpus / relative)), {}};
    l.model = readInvoice(l.tree);
    return l;
}

// value() throws when an amount did not parse as a number, so such a line fails the test instead
// of being left out of the total.
Decimal sum(const std::vector<InvoiceLine>& lines) {
    Decimal total;
    for (const InvoiceLine& l : lines) total += l.netAmount.number.value();
    return total;
}

} // namespace

TEST(InvoiceCorpus, EveryUblFileReadsWithoutThrowing) {
    // A missing folder stops the test here with a clear message; the directory iterator below
    // would throw instead.
    ASSERT_TRUE(fs::is_directory(kCorpus)) << kCorpus << " is missing";
    int read = 0;
    for (const char* folder : {"ubl-invoice", "ubl-creditnote", "ubl-with-pdf", "malformed"}) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(kCorpus / folder))
            if (entry.is_regular_file() && entry.path().extension() == ".xml") files.push_back(entry.path());
        // Directory iteration has no defined order, so sorting gives the same sequence of failures
        // on each run.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            SCOPED_TRACE(file.string());
            XmlTree tree;
            try {
                tree = XmlTree::parse(readFileBytes(file));
            } catch (const std::runtime_error&) {
                EXPECT_EQ(std::string(folder), "malformed");  // only a malformed file may fail to parse
                // A file that does not parse is not counted in the total checked at the end.
                continue;
            }
            Invoice model;
            EXPECT_NO_THROW(model = readInvoice(tree));
            EXPECT_NO_THROW((void)modelJson(model));
            // Every well-formed document of the corpus is an invoice or a credit note.
            EXPECT_TRUE(model.isUbl());
            // Comparing two booleans checks both directions: a CreditNote root must give the
            // credit note kind, and another root must not.
            EXPECT_EQ(model.kind == InvoiceKind::CreditNote, tree.localName(model.root) == "CreditNote");
            ++read;
        }
    }
    // Guards against a test that passes because the folders hold next to nothing: at least 61
    // files must have been read.
    EXPECT_GT(read, 60);
}

TEST(InvoiceCorpus, KnownValuesOfTheFullCenExample) {
    const Loaded l = load("ubl-invoice/en16931-Invoice-Max_content.xml");
    const Invoice& i = l.model;
    EXPECT_EQ(i.kind, InvoiceKind::Invoice);
    EXPECT_EQ(i.number.text, "2018210");
    EXPECT_EQ(i.currency.text, "SEK");
    EXPECT_EQ(i.vatCurrency.text, "EUR");
    // Two VAT totals are told apart by currency: 2500 is in the document currency SEK, 249 in the
    // VAT accounting currency EUR.
    EXPECT_EQ(i.totals.vatTotal.text, "2500");
    EXPECT_EQ(i.totals.vatTotal.currency, "SEK");
    EXPECT_EQ(i.totals.vatTotalAccounting.text, "249");
    EXPECT_EQ(i.totals.vatTotalAccounting.currency, "EUR");
    EXPECT_EQ(i.seller.vatId.text, "SE123456789001");
    EXPECT_EQ(i.seller.taxRegistrationId.text, "Godk\xC3\xA4nd f\xC3\xB6r F-skatt");
    EXPECT_EQ(i.payee.name.text, "Finansiell Support u.p.a.");
    EXPECT_EQ(i.taxRepresentative.address.country.text, "SE");
    EXPECT_EQ(i.invoicedObject.scheme, "VT");
    // Must stop the test on a wrong count, since an element is indexed next.
    ASSERT_EQ(i.payments.size(), 4u);
    EXPECT_EQ(i.payments[0].transfers.at(0).account.text, "SE1212341234123412341234");
    ASSERT_EQ(i.documents.size(), 3u);
    EXPECT_EQ(i.documents[1].attachment.filename, "testfilnamn.abc");
    EXPECT_EQ(i.documents[2].uri.text, "http://www.example.com/index.html");
    ASSERT_EQ(i.lines.size(), 2u);
    EXPECT_EQ(i.lines[0].item.classifications.at(0).schemeVersion, "1.0");
    EXPECT_EQ(i.lines[0].price.grossPrice.text, "20.50");
    EXPECT_EQ(sum(i.lines), *i.totals.lineTotal.number);
    // No term that may occur once was found repeated in this document.
    EXPECT_TRUE(i.leftOut.empty());
}

TEST(InvoiceCorpus, KnownValuesOfPeppolCreditNotes) {
    {
        const Loaded l = load("ubl-creditnote/peppolbis-CreditNote-snippets.xml");
        EXPECT_EQ(l.model.kind, InvoiceKind::CreditNote);
        EXPECT_EQ(l.model.typeCode.text, "381");
        // Document type 50 in a credit note is the project reference.
        EXPECT_TRUE(l.model.projectReference.present());
        for (const SupportingDocument& d : l.model.documents) EXPECT_NE(d.typeCode.text, "50");
        ASSERT_FALSE(l.model.lines.empty());
        // The quantity's node leads back to the element it came from, which in a credit note is
        // CreditedQuantity.
        EXPECT_EQ(l.tree.localName(l.model.lines[0].quantity.node), "CreditedQuantity");
        EXPECT_EQ(l.model.lines[0].quantity.unit, "DAY");
    }
    {
        const Loaded l = load("ubl-creditnote/peppolbis-Snippet-cn.xml");
        EXPECT_EQ(l.model.number.text, "Snippet1");
        EXPECT_EQ(l.model.invoicedObject.text, "DR35141");
        EXPECT_EQ(l.model.seller.taxRegistrationId.text, "TaxRegistrationID");
        ASSERT_EQ(l.model.lines.size(), 1u);
        EXPECT_EQ(l.model.lines[0].objectId.scheme, "AWV");
        EXPECT_EQ(sum(l.model.lines), *l.model.totals.lineTotal.number);
    }
}

TEST(InvoiceCorpus, PrefixesBoundToOtherNamesReadTheSame) {
    // The same UBL 2.0 example with four different prefix layouts.
    for (const char* name : {"malformed/phubl-UBL-Invoice-2.0-Example-NS1.xml", "malformed/phubl-UBL-Invoice-2.0-Example-NS2.xml",
                             "malformed/phubl-UBL-Invoice-2.0-Example-NS3.xml", "malformed/phubl-UBL-Invoice-2.0-Example-NS4.xml"}) {
        SCOPED_TRACE(name);
        // These files lie in the malformed folder but must parse: load() lets a parse error
        // through, whereas the test over the whole corpus accepts one there.
        const Loaded l = load(name);
        EXPECT_EQ(l.model.number.text, "A00095678");
        EXPECT_EQ(l.model.totals.payable.text, "107.50");
        EXPECT_EQ(l.model.totals.payable.currency, "GBP");
        EXPECT_EQ(l.model.lines.size(), 1u);
    }
}
