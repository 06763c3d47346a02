// The PDF comparison's matcher on known text (no PDF needed), then on PDFs
// written on the spot: no text layer, damaged, many pages.
#include "invoice/PdfCompare.h"

#include "CompareFixtures.h"
#include "base/Utf8.h"
#include "documents/XmlTree.h"

#include "pdf/PDFDoc.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace kivora;

namespace {

// A page of text: each line's characters 6 points wide from x = 10, lines 12
// points apart; blank lines in `lines` end a block.
PdfText textOf(const std::vector<std::string>& lines, int pages = 1) {
    PdfText t;
    for (int p = 0; p < pages; ++p) {
        // Each page starts again at y = 20, so with several pages the same text has the same boxes
        // on each of them.
        t.beginPage({0, 0, 600, 800});
        float y = 20;
        for (const std::string& line : lines) {
            // A blank line takes no height: the lines before and after it are still 12 points
            // apart, and the block end is the one thing that separates them.
            if (line.empty()) {
                t.endBlock();
                continue;
            }
            float x = 10;
            // The loop has no step of its own: decodeUtf8 moves i past the character it read. So x
            // grows by 6 for each character and not for each byte, and an accented letter is as
            // wide as a plain one.
            for (std::size_t i = 0; i < line.size();) {
                const char32_t c = decodeUtf8(line, i);
                t.addChar(c, {x, y, x + 6, y + 10});
                x += 6;
            }
            t.endLine();
            y += 12;
        }
    }
    return t;
}

// The text must be a valid number, because the parse result is dereferenced without a test.
Decimal dec(const char* text) { return *Decimal::parse(text); }

Invoice invoiceOf(const std::string& xml) {
    return readInvoice(XmlTree::parse(xml));  // the model keeps its own texts
}

// Looking up an id that is not in the map with [] would add it with a zero status, so tests for a
// missing term use count(). Should an id occur twice, the later status wins.
std::map<std::string, TermStatus> statuses(const PdfComparison& c) {
    std::map<std::string, TermStatus> s;
    for (const ComparedTerm& t : c.terms) s[t.id] = t.status;
    return s;
}

} // namespace

TEST(PdfCompareAmounts, FoundInThePrintedForms) {
    // The value searched for is 1234.5, so a trailing zero in print makes no difference. Thousands
    // may be split by a comma, a dot, an apostrophe or one of several spaces, including the
    // no-break and thin ones. A currency sign or code may touch the digits, and a closing full
    // stop or bracket is not taken as part of the number.
    const char* const printed[] = {
        "1234.50",        "1234,50",          "1234.5",          "1,234.50",        "1.234,50",
        "1 234,50",       "1\u00A0234,50",    "1\u202F234,50",   "1\u2009234,50",   "1'234.50",
        "1\u2019234.50",  "\u20AC1,234.50",   "\u20AC 1.234,50", "1.234,50 \u20AC", "EUR 1234.50",
        "1234.50EUR",     "Total: 1 234,50.", "(1,234.50)",
    };
    for (const char* form : printed) {
        const PdfText text = textOf({std::string("Total ") + form});
        EXPECT_TRUE(PdfTextSearch(text).findAmount(dec("1234.5"), false)) << form;
    }
}

TEST(PdfCompareAmounts, NeverFoundInsideAnotherNumber) {
    struct Case {
        const char* text;
        const char* amount;
    };
    // Each text holds the digits of the amount without stating it. In "1.112,50" the 112,50
    // follows a thousands separator, so it is the tail of a larger number. "12.500,00" and
    // "1,234.5" read as 12500 and 1234.5, not as 12.5 and 1.2345. "BE12 5000" would give 12.5 only
    // by cutting a group of four digits, and a number followed by a percent sign is a rate, with
    // or without a space.
    const Case cases[] = {
        {"Total 112.50", "12.50"},       {"Total 12.51", "12.50"},        {"Total 1.112,50", "112.50"},
        {"Ref 2012.50.1", "12.50"},      {"Date 01.12.50", "12.50"},      {"VAT 21 %", "21.00"},
        {"VAT 21%", "21"},               {"Total 1 234,50", "234.5"},     {"IBAN BE12 5000", "12.5"},
        {"Total 12.500,00", "12.5"},     {"Total 1,234.5", "1.2345"},
    };
    for (const Case& c : cases) {
        const PdfText text = textOf({c.text});
        const auto hit = PdfTextSearch(text).findAmount(dec(c.amount), false);
        // "1 234,50" also reads as 1 and 234,50: a space may separate two numbers.
        if (std::string(c.text) == "Total 1 234,50") EXPECT_TRUE(hit) << c.text;
        else EXPECT_FALSE(hit) << c.amount << " in " << c.text;
    }
    // The one that is there, among its neighbours.
    const PdfText text = textOf({"112.50 12.50 1.112,50"});
    const auto hit = PdfTextSearch(text).findAmount(dec("12.5"), false);
    ASSERT_TRUE(hit);
    // Offsets count characters and the end is exclusive: "112.50" takes 0 to 5, the space is 6,
    // and "12.50" runs from 7 to 11, so the end is 12.
    EXPECT_EQ(hit->begin, 7u);
    EXPECT_EQ(hit->end, 12u);
}

TEST(PdfCompareAmounts, SignsCountOnAnInvoiceNotOnACreditNote) {
    // The minus may be a hyphen or U+2212, and a currency sign may stand between it and the
    // digits, with or without a space after it. The last form also shows that whole amounts match
    // without decimals.
    for (const char* form : {"-100.00", "\u2212100,00", "-\u20AC 100.00", "-\u20AC100"}) {
        const PdfText text = textOf({std::string("Amount ") + form});
        const PdfTextSearch search(text);
        EXPECT_TRUE(search.findAmount(dec("-100"), false)) << form;
        EXPECT_FALSE(search.findAmount(dec("100"), false)) << form;
        // With true as second argument the sign is ignored in both directions: here a printed
        // minus matches a positive amount, and below a printed 100.00 matches -100.
        EXPECT_TRUE(search.findAmount(dec("100"), true)) << form;
    }
    const PdfText positive = textOf({"Amount 100.00"});
    EXPECT_FALSE(PdfTextSearch(positive).findAmount(dec("-100"), false));
    EXPECT_TRUE(PdfTextSearch(positive).findAmount(dec("-100"), true));
    // A dash between label and amount is no sign.
    const PdfText dashed = textOf({"Amount - 100.00"});
    // The space right after the dash decides: "-100.00" above is negative, "- 100.00" is a
    // positive amount after a separator.
    EXPECT_TRUE(PdfTextSearch(dashed).findAmount(dec("100"), false));
}

TEST(PdfCompareDates, FoundInThePrintedForms) {
    // Both day-first and month-first numbers count, so 12/01/2026 is a hit for 1 December although
    // it can also mean 12 January. Month names are matched in several languages, in full or
    // shortened, and without regard to case, accented capitals included.
    const char* const printed[] = {
        "01/12/2026",      "1/12/2026",       "01.12.2026",        "01-12-2026",         "12/01/2026",
        "2026-12-01",      "1 December 2026", "1 december 2026",   "1 d\u00E9cembre 2026", "1 D\u00C9CEMBRE 2026",
        "1. Dezember 2026", "December 1, 2026", "01 Dec 2026",     "1er d\u00E9cembre 2026", "2026/12/01",
        "1 d\u00E9c. 2026", "1. Dez. 2026",     "1 dec. 2026",       "01-Dec-2026",
    };
    for (const char* form : printed) {
        const PdfText text = textOf({std::string("Date: ") + form + " due"});
        EXPECT_TRUE(PdfTextSearch(text).findDate("2026-12-01")) << form;
    }
    // Several of these contain a valid form with one digit too many: "11/12/2026" ends in
    // 1/12/2026, "21 December 2026" in 1 December 2026, and "01/12/20265" starts with 01/12/2026.
    // A digit next to the match must therefore rule it out.
    const char* const others[] = {"11/12/2026", "01/12/20265", "02/12/2026", "01/11/2026", "1 November 2026",
                                  "21 December 2026", "2026-12-011", "01/12/2025"};
    for (const char* form : others) {
        const PdfText text = textOf({std::string("Date: ") + form});
        EXPECT_FALSE(PdfTextSearch(text).findDate("2026-12-01")) << form;
    }
    // The input must be a real ISO date. Month 13, or a date already in a printed form, yields no
    // forms at all, so there is nothing to search for.
    EXPECT_TRUE(dateForms("2026-13-01").empty());
    EXPECT_TRUE(dateForms("1 Dec 2026").empty());
}

TEST(PdfCompareText, WordsAcrossLinesHyphensAndCase) {
    // Normalised: white space runs, a hyphenated line end, case.
    const PdfText text = textOf({"Bill to:  CUSTOMER Exam-", "ple   NV", "", "Order ORD-", "5521 ok"});
    const PdfTextSearch search(text);
    // The search words are normalised like the page text, so the double space and the tab count as
    // single spaces. On the page, "Exam-" and "ple" join to one word without the hyphen.
    const auto hit = search.findWords("Customer  Example\tNV");
    ASSERT_TRUE(hit);
    // Its place covers both lines.
    const PdfText::Place where = text.place(hit->begin, hit->end);
    EXPECT_EQ(where.page, 0);
    // The box is the union over both lines. Its left edge, 10, comes from "ple" on the second
    // line, as CUSTOMER starts further right at 70. The right edge is that of the "m", the 23rd
    // character, at 10 + 23 * 6 = 148, so the line-end hyphen is outside. The bottom is the second
    // line's 32 + 10 = 42.
    EXPECT_EQ(where.box, (PdfBox{10, 20, 10 + 23 * 6, 42}));
    // Here the hyphen at the line end belongs to the value. A break must therefore match both with
    // the hyphen dropped, as in "Example", and with it kept.
    EXPECT_TRUE(search.findWords("ORD-5521"));
    // Whole words only.
    EXPECT_FALSE(search.findWords("Customer Example N"));
    EXPECT_FALSE(search.findWords("ORD-552"));
    EXPECT_FALSE(search.findWords("ustomer Example NV"));
}

TEST(PdfCompareText, AccountsVatNumbersAndReferencesWithoutTheirSpacing) {
    const PdfText text = textOf({"IBAN BE68 5390 0754 7034 BIC GKCCBEBB", "VAT: BE 0123.456.789",
                                 "Communication: +++ 090 / 9337 / 55493 +++", "Other ref 123/4567/89002"});
    const PdfTextSearch search(text);
    // Spaces and case are ignored on both sides, as the next call shows with a spaced, lower-case
    // account. The second argument names further characters to skip, such as the dots in the VAT
    // number below.
    EXPECT_TRUE(search.findCompact("BE68539007547034", U""));
    EXPECT_TRUE(search.findCompact("be68 5390 0754 7034", U""));
    EXPECT_FALSE(search.findCompact("BE68539007547035", U""));
    EXPECT_FALSE(search.findCompact("BE6853900754703", U""));  // a prefix is not the account
    EXPECT_TRUE(search.findCompact("BE0123456789", U".-"));
    EXPECT_FALSE(search.findCompact("BE0123456780", U".-"));

    // A Belgian structured reference in each of its written forms.
    for (const char* reference : {"090933755493", "+++090/9337/55493+++", "***090/9337/55493***"}) {
        std::string xml = comparefixture::invoiceXml();
        // The fixture holds the reference as 12 bare digits. If it no longer did, find would give
        // npos and replace would throw, so the test cannot pass on an unchanged invoice.
        xml.replace(xml.find("090933755493"), 12, reference);
        // Every XML form is tried against every printed form, 15 pairs in all, since the issuer
        // may write the reference differently in the two places.
        for (const char* printed : {"+++090/9337/55493+++", "***090/9337/55493***", "090/9337/55493",
                                    "090933755493", "+++ 090 / 9337 / 55493 +++"}) {
            const PdfComparison c = comparePdfText(invoiceOf(xml), textOf({std::string("Ref ") + printed}));
            EXPECT_EQ(statuses(c)["BT-83"], TermStatus::Found) << reference << " as " << printed;
        }
        // The last digit differs, 55494 for 55493, so ignoring the punctuation must not loosen the
        // comparison of the digits.
        const PdfComparison other = comparePdfText(invoiceOf(xml), textOf({"Ref +++090/9337/55494+++"}));
        EXPECT_EQ(statuses(other)["BT-83"], TermStatus::NotFound) << reference;
    }
}

TEST(PdfCompare, ReportsEachTermTheXmlHasOnce) {
    const Invoice inv = invoiceOf(comparefixture::invoiceXml());
    const PdfComparison c = comparePdfText(inv, textOf({"Nothing of it"}));
    ASSERT_TRUE(c.comparable);
    // Must stop the test on a mismatch, because the loop below indexes both lists with the same i.
    // The order of the terms is checked there as well.
    ASSERT_EQ(c.terms.size(), std::size(comparefixture::kInvoiceTerms));
    for (std::size_t i = 0; i < c.terms.size(); ++i) {
        EXPECT_EQ(c.terms[i].id, comparefixture::kInvoiceTerms[i]);
        EXPECT_EQ(c.terms[i].status, TermStatus::NotFound);
    }
    // The value comes from the XML, so it is filled in even though nothing was found in the PDF.
    EXPECT_EQ(c.terms[0].value, "INV-2026-0042");
    EXPECT_EQ(c.notFound(), c.terms.size());

    // A term the XML lacks is not listed.
    std::string xml = comparefixture::invoiceXml();
    // Removes the element's whole line with its indent and newline. The second string serves for
    // its length alone and must stay equal to the fixture's line, or the cut would damage the
    // element next to it.
    xml.erase(xml.find("  <cbc:BuyerReference>"), std::string("  <cbc:BuyerReference>REF-77</cbc:BuyerReference>\n").size());
    const PdfComparison fewer = comparePdfText(invoiceOf(xml), textOf({"x"}));
    EXPECT_EQ(fewer.terms.size(), c.terms.size() - 1);
    EXPECT_EQ(statuses(fewer).count("BT-10"), 0u);
}

TEST(PdfCompare, NotComparableWithoutPdfTextOrInvoice) {
    const Invoice inv = invoiceOf(comparefixture::invoiceXml());
    struct Case {
        std::optional<std::string> pdf;
        const char* reason;
    };
    // A page that only paints: no text layer, as a scanned page.
    const std::string imageOnly = testpdf::makePdf({{612, 792, "0.5 0.5 0.5 rg 40 40 500 700 re f\n"}});
    // A null pointer and an empty string give the same reason, while bytes that merely start like
    // a PDF are unreadable, which is a different reason from a PDF that opens but has no text.
    const Case cases[] = {
        {std::nullopt, kCompareNoPdf},
        {std::string(), kCompareNoPdf},
        {imageOnly, kCompareNoText},
        {std::string("%PDF-1.4 not really a PDF"), kCompareUnreadable},
    };
    for (const Case& c : cases) {
        const PdfComparison r = comparePdf(inv, c.pdf ? &*c.pdf : nullptr);
        EXPECT_FALSE(r.comparable) << c.reason;
        EXPECT_EQ(r.reason, c.reason);
        EXPECT_EQ(r.terms.size(), std::size(comparefixture::kInvoiceTerms)) << "every term listed, as not found";
        EXPECT_EQ(r.notFound(), r.terms.size());
    }
    // This PDF would itself give the reason kCompareNoText, so the result shows that the invoice
    // check takes precedence. There are no terms to list either, unlike in the cases above.
    const PdfComparison notUbl = comparePdf(invoiceOf("<Other/>"), &imageOnly);
    EXPECT_FALSE(notUbl.comparable);
    EXPECT_EQ(notUbl.reason, kCompareNotInvoice);
    EXPECT_TRUE(notUbl.terms.empty());
}

TEST(PdfCompare, FindsTheValuesOnTheirPageOfAFiftyPagePdf) {
    std::vector<testpdf::Page> pages;
    for (int k = 0; k < 50; ++k) {
        // Every page carries near misses such as 112.50 and 1.112,50. The values themselves are on
        // index 36 alone, printed as "Page 37", so a hit on another page is a false one.
        std::string content = testpdf::topBand(612, 792, "Page " + std::to_string(k + 1) + " 112.50 1.112,50");
        if (k == 36)
            content += "BT /F1 10 Tf 40 300 Td 12 TL (Invoice INV-2026-0042 of 01.12.2026, due 31/12/2026) ' "
                       "(Veltra Supplies BV, BE0123456789) ' (Customer Example NV) ' (Reference REF-77 ORD-5521) ' "
                       "(IBAN BE68 5390 0754 7034 +++090/9337/55493+++) ' "
                       "(1 234,50 259,35 1 493,85 1 393,85) ' ET\n";
        pages.push_back({612, 792, content});
    }
    const std::string pdf = testpdf::makePdf(pages);
    const PdfComparison c = comparePdf(invoiceOf(comparefixture::invoiceXml()), &pdf);
    ASSERT_TRUE(c.comparable) << c.reason << c.detail;
    for (const ComparedTerm& t : c.terms) {
        EXPECT_EQ(t.status, TermStatus::Found) << t.id;
        EXPECT_EQ(t.page, 36) << t.id;
        EXPECT_EQ(t.pageBounds, (PdfBox{0, 0, 612, 792}));
        // Page coordinates, y downwards: the lines written from y = 300 up in PDF space.
        EXPECT_GT(t.box.x0, 39) << t.id;
        EXPECT_LT(t.box.x1, 612) << t.id;
        // PDF space counts y from the bottom, so y = 300 lies 792 - 300 = 492 from the top. Each '
        // operator moves down 12 points before it draws, which puts the six baselines at 504 to
        // 564. The bounds 477 and 569 leave room for the height of the letters above and below
        // them.
        EXPECT_GT(t.box.y0, 792 - 300 - 15) << t.id;
        EXPECT_LT(t.box.y1, 792 - 300 + 6 * 12 + 5) << t.id;
    }
}

TEST(PdfCompare, CancelledBetweenPages) {
    const std::string pdf = testpdf::makePdf(3);
    std::atomic<bool> cancel{true};
    // The flag is set before the call. Cancelling throws instead of returning a comparison, so a
    // stopped run cannot be mistaken for one in which no value was found.
    EXPECT_THROW(comparePdf(invoiceOf(comparefixture::invoiceXml()), &pdf, &cancel), PdfTextCancelled);
}

TEST(PdfCompare, RunsOnSeveralThreadsBesideThePreview) {
    std::vector<testpdf::Page> pages;
    for (int k = 0; k < 8; ++k) pages.push_back({612, 792, testpdf::invoiceContent()});
    pages.back().content += "BT /F1 10 Tf 40 100 Td (INV-2026-0042 BE68 5390 0754 7034 1 393,85) Tj ET\n";
    const std::string pdf = testpdf::makePdf(pages);
    const Invoice inv = invoiceOf(comparefixture::invoiceXml());
    // The reference result, made before any other thread runs. Each concurrent result must equal
    // it in status and box.
    const PdfComparison alone = comparePdf(inv, &pdf);
    ASSERT_TRUE(alone.comparable);
    std::vector<std::thread> workers;
    // Sized before the threads start and not resized afterwards. Each worker appends to its own
    // inner vector, so no lock is needed.
    std::vector<std::vector<PdfComparison>> results(4);
    for (std::size_t w = 0; w < results.size(); ++w)
        workers.emplace_back([&, w] {
            // The workers share inv and pdf, which nobody changes while they run. Four workers
            // with five rounds each make 20 comparisons that overlap with the drawing below.
            for (int round = 0; round < 5; ++round) results[w].push_back(comparePdf(inv, &pdf));
        });
    // Meanwhile this thread draws the same PDF as the preview does.
    TPDFDoc preview;
    preview.OpenMemory(std::make_shared<const std::string>(pdf), "copy.pdf");
    std::vector<std::uint8_t> pixels(200 * 260 * 4);
    for (int page = 0; page < preview.PageCount(); ++page) {
        ASSERT_EQ(preview.LoadPage(page), page);
        preview.DrawPage({pixels.data(), 200, 260, 200 * 4});
    }
    // The results may be read only after every worker has been joined.
    for (std::thread& t : workers) t.join();
    for (const auto& list : results)
        for (const PdfComparison& c : list) {
            ASSERT_EQ(c.terms.size(), alone.terms.size());
            for (std::size_t i = 0; i < c.terms.size(); ++i) {
                EXPECT_EQ(c.terms[i].status, alone.terms[i].status) << c.terms[i].id;
                EXPECT_EQ(c.terms[i].box, alone.terms[i].box) << c.terms[i].id;
            }
        }
}
