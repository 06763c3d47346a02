// The PDF comparison on PDFs laid out at test time by the readable invoice's
// layout (Qt's PDF writer), so the text each page holds is known.
#include "invoice/PdfCompare.h"

#include "../CompareFixtures.h"
#include "documents/XmlTree.h"
#include "invoice/InvoiceHtml.h"
#include "invoice/ui/HtmlPdf.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace kivora;

namespace {

std::string pdfOf(const std::string& html) {
    HtmlPdfRequest request;
    request.html = html;
    request.pageOfPages = QStringLiteral("page %1 of %2");
    // Without a cancel flag the renderer is not asked to stop, which is the case where it returns
    // null, so the result is dereferenced directly.
    return *renderHtmlToPdf(request);
}

Invoice invoiceOf(bool credit = false) { return readInvoice(XmlTree::parse(comparefixture::invoiceXml({}, credit))); }

std::map<std::string, TermStatus> statuses(const PdfComparison& c) {
    std::map<std::string, TermStatus> s;
    for (const ComparedTerm& t : c.terms) s[t.id] = t.status;
    return s;
}

// Every term found, except those named.
void expectFoundExcept(const PdfComparison& c, std::set<std::string> missing, const std::string& label) {
    // A failed ASSERT leaves this helper alone and the calling test goes on, so the label has to
    // tell which case failed.
    ASSERT_TRUE(c.comparable) << label << ": " << c.reason << " " << c.detail;
    for (const ComparedTerm& t : c.terms) {
        // The set is a copy, and each listed term is taken out of it. What remains at the end was
        // expected to be missing but is not in the comparison at all, such as a mistyped id.
        const bool expectMissing = missing.erase(t.id) > 0;
        EXPECT_EQ(t.status, expectMissing ? TermStatus::NotFound : TermStatus::Found) << label << ": " << t.id;
    }
    EXPECT_TRUE(missing.empty()) << label << ": a term expected missing is not listed";
}

} // namespace

TEST(PdfCompareRendered, TheReadableInvoiceShowsEveryValueInEachLanguage) {
    const Invoice inv = invoiceOf();
    // The language affects how the page is written, while the invoice stays the same, so every
    // term has to be found in each version.
    for (Language language : {Language::En, Language::Nl, Language::Fr, Language::De}) {
        HtmlOptions options;
        options.language = language;
        const std::string pdf = pdfOf(invoiceHtml(inv, options).html);
        const PdfComparison c = comparePdf(inv, &pdf);
        expectFoundExcept(c, {}, "language " + std::to_string(static_cast<int>(language)));
        for (const ComparedTerm& t : c.terms) {
            // The readable invoice fits on one page, index 0. The checks after it require a box
            // with a real area that does not begin left of the page or end below it.
            EXPECT_EQ(t.page, 0) << t.id;
            EXPECT_LT(t.box.x0, t.box.x1) << t.id;
            EXPECT_LT(t.box.y0, t.box.y1) << t.id;
            EXPECT_GE(t.box.x0, t.pageBounds.x0) << t.id;
            EXPECT_LE(t.box.y1, t.pageBounds.y1) << t.id;
        }
    }
}

TEST(PdfCompareRendered, EachValueAlteredInThePdfIsReportedNotFound) {
    // A null term marks the control case, in which nothing is altered and nothing may be missing.
    struct Alteration {
        const char* term;
        const char* printed;
        const char* altered;
    };
    // Most changes are as small as possible, to catch a search that is too lenient: one digit off,
    // two digits swapped (55493 to 55439), two letters swapped, a value cut short (REF-7) or made
    // longer (ORD-55210). The amounts are printed in three styles, 1.234,50 and 1,493.85 and 1
    // 393,85, so each style is also tested for a wrong value.
    const Alteration cases[] = {
        {nullptr, "", ""},  // as printed: everything found
        {"BT-1", "INV-2026-0042", "INV-2026-0043"},
        {"BT-2", "01/12/2026", "02/12/2026"},
        {"BT-9", "31 December 2026", "30 December 2026"},
        {"BT-27", "Veltra Supplies BV", "Veltra Supplies NV"},
        {"BT-31", "BE 0123.456.789", "BE 0123.456.788"},
        {"BT-44", "Customer Example NV", "Customer Exampel NV"},
        {"BT-10", "REF-77", "REF-7"},
        {"BT-13", "ORD-5521", "ORD-55210"},
        {"BT-84", "BE68 5390 0754 7034", "BE68 5390 0754 7035"},
        {"BT-83", "+++090/9337/55493+++", "+++090/9337/55439+++"},
        {"BT-109", "1.234,50", "1.234,51"},
        {"BT-110", "259,35", "259,34"},
        {"BT-112", "1,493.85", "1,493.86"},
        {"BT-115", "1 393,85", "1 393,84"},
    };
    const Invoice inv = invoiceOf();
    for (const Alteration& a : cases) {
        std::string html = comparefixture::craftedHtml();
        if (a.term) {
            const std::size_t at = html.find(a.printed);
            ASSERT_NE(at, std::string::npos) << a.printed;
            // A second copy would stay unaltered in the page and still be found, which would make
            // the expected miss fail for the wrong reason.
            ASSERT_EQ(html.find(a.printed, at + 1), std::string::npos) << "printed once: " << a.printed;
            html.replace(at, std::string(a.printed).size(), a.altered);
        }
        const std::string pdf = pdfOf(html);
        // Checks both directions: the altered term is missing, and every other term is still
        // found, so one change does not disturb its neighbours.
        expectFoundExcept(comparePdf(inv, &pdf), a.term ? std::set<std::string>{a.term} : std::set<std::string>{},
                          a.term ? a.altered : "as printed");
    }
}

TEST(PdfCompareRendered, SignsOfPrintedAmounts) {
    // Both PDFs are rendered once and shared, so the two kinds of invoice below are compared with
    // exactly the same pages.
    const std::string negative = pdfOf(comparefixture::craftedHtml(true));
    const std::string positive = pdfOf(comparefixture::craftedHtml(false));
    // A credit note's amounts are found printed positive or negative.
    for (const std::string* pdf : {&positive, &negative}) {
        const PdfComparison c = comparePdf(invoiceOf(true), pdf);
        // expectFoundExcept goes through the terms that are listed and would not notice an extra
        // or absent one, so the missing due date is checked separately.
        EXPECT_EQ(statuses(c).count("BT-9"), 0u) << "the credit note has no due date";
        expectFoundExcept(c, {}, pdf == &positive ? "credit note, positive" : "credit note, negative");
    }
    // An invoice's positive amounts printed negative are not its amounts
    // (the prepaid 100,00 is printed without a sign, and is not compared).
    expectFoundExcept(comparePdf(invoiceOf(), &negative), {"BT-109", "BT-110", "BT-112", "BT-115"},
                      "invoice, negative");
}

TEST(PdfCompareRendered, AnImageOnlyPageHasNothingToCompare) {
    // A page whose only content is a picture: no text at all, as a scan.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(90, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    // The picture travels inside the HTML as a data address, because the renderer does not load
    // images from files.
    const std::string png = testpdf::base64(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    HtmlPdfRequest request;
    request.html = "<html><body><img width=\"400\" height=\"300\" src=\"data:image/png;base64," + png + "\"></body></html>";
    const std::string pdf = *renderHtmlToPdf(request);
    const PdfComparison c = comparePdf(invoiceOf(), &pdf);
    EXPECT_FALSE(c.comparable);
    EXPECT_EQ(c.reason, kCompareNoText);
    // Not comparable does not mean an empty list: the invoice's terms are all there, each as not
    // found.
    EXPECT_EQ(c.notFound(), c.terms.size());
    EXPECT_EQ(c.terms.size(), std::size(comparefixture::kInvoiceTerms));
}
