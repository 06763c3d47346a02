// The comparison of an invoice with its PDF copy: the whole of it, from the
// PDF's bytes (library context, pages' structured text, number tokens, every
// term looked up), on invoice-like pages of about 2 000 characters each with
// the invoice's values on the last page. Goals: 3 pages within 50 ms,
// 100 pages within 1 s.
#include "documents/XmlTree.h"
#include "invoice/PdfCompare.h"

#include "../tests/invoice/CompareFixtures.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace kivora;

namespace {

std::string invoicePdf(int pageCount) {
    std::vector<testpdf::Page> pages;
    for (int k = 0; k < pageCount; ++k) {
        std::string content = testpdf::invoiceContent();
        if (k == pageCount - 1)
            content += "BT /F1 10 Tf 40 110 Td 11 TL (Invoice INV-2026-0042 of 01.12.2026, due 31/12/2026) ' "
                       "(Veltra Supplies BV, BE0123456789, for Customer Example NV) ' "
                       "(Reference REF-77 ORD-5521 IBAN BE68 5390 0754 7034 +++090/9337/55493+++) ' "
                       "(1 234,50 259,35 1 493,85 1 393,85) ' ET\n";
        pages.push_back({612, 792, content});
    }
    return testpdf::makePdf(pages);
}

void BM_ComparePdf(benchmark::State& state) {
    const std::string pdf = invoicePdf(static_cast<int>(state.range(0)));
    const Invoice invoice = readInvoice(XmlTree::parse(comparefixture::invoiceXml()));
    for (auto _ : state) {
        const PdfComparison c = comparePdf(invoice, &pdf);
        if (!c.comparable || c.notFound() != 0) state.SkipWithError("not every value was found");
        benchmark::DoNotOptimize(c.terms.data());
    }
    state.counters["pages"] = static_cast<double>(state.range(0));
}

} // namespace

BENCHMARK(BM_ComparePdf)->Arg(3)->Arg(100)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
