// The EN 16931 rules over a parsed invoice of 100 and of 20 000 lines made at
// bench time (the tree is parsed once; the time is the checks alone).
// Goals: 100 lines within 3 ms, 20 000 lines within 150 ms, growing linearly.
#include "InvoiceFixtures.h"

#include "checks/Check.h"
#include "checks/En16931.h"
#include "documents/XmlTree.h"

#include <benchmark/benchmark.h>

#include <map>

using namespace kivora;

namespace {

const XmlTree& treeWithLines(int lines) {
    static std::map<int, XmlTree> trees;
    auto it = trees.find(lines);
    if (it == trees.end()) it = trees.emplace(lines, XmlTree::parse(bench::invoiceWithLines(lines))).first;
    return it->second;
}

void checkEn16931(benchmark::State& state) {
    const XmlTree& tree = treeWithLines(static_cast<int>(state.range(0)));
    const std::vector<const RuleSet*> sets = {&en16931RuleSet()};
    std::size_t findings = 0;
    for (auto _ : state) {
        const CheckReport report = checkDocument(tree, sets);
        findings = report.findings().size();
        benchmark::DoNotOptimize(findings);
    }
    state.counters["findings"] = static_cast<double>(findings);
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(checkEn16931)->Arg(100)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK_MAIN();
