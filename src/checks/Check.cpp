/*
 * Finds the invoice or credit note in a parsed tree, runs each requested rule set over one shared
 * RuleDocument and condenses the findings into a verdict. A report starts as NotChecked and gets
 * another verdict only after every set has run. The totals are summed from the per-set counts on
 * each call, so sets has to be filled before they are asked for.
 */
#include "checks/Check.h"

#include "checks/CheckTexts.h"
#include "checks/En16931.h"
#include "checks/Peppol.h"
#include "documents/XmlTree.h"

#include <exception>

namespace kivora {

std::string_view verdictText(Verdict verdict) {
    switch (verdict) {
    case Verdict::Valid: return "valid";
    case Verdict::Invalid: return "invalid";
    case Verdict::NotChecked: return "not-checked";
    }
    // Reached only by a value outside the enumerators.
    return "not-checked";
}

int CheckReport::errors() const {
    int n = 0;
    for (const RuleSetReport& s : sets) n += s.errors;
    return n;
}

int CheckReport::warnings() const {
    int n = 0;
    for (const RuleSetReport& s : sets) n += s.warnings;
    return n;
}

std::vector<Finding> CheckReport::findings() const {
    std::vector<Finding> all;
    for (const RuleSetReport& s : sets) all.insert(all.end(), s.findings.begin(), s.findings.end());
    return all;
}

std::vector<const RuleSet*> builtRuleSets() { return {&en16931RuleSet(), &peppolRuleSet()}; }

const RuleSet* ruleSetByKey(std::string_view key) {
    for (const RuleSet* s : builtRuleSets())
        if (s->key() == key) return s;
    return nullptr;
}

CheckReport checkDocument(const XmlTree& tree, const std::vector<const RuleSet*>& sets) {
    CheckReport report;
    const UblRoot root = findUblRoot(tree);
    if (root.node < 0) {
        report.reason = root.reason;
        return report;
    }
    try {
        const RuleDocument doc(tree, root.node);
        for (const RuleSet* set : sets) {
            RuleSetReport r;
            r.set = set;
            r.findings = set->run(doc);
            // Any severity other than Error counts as a warning.
            for (const Finding& f : r.findings) (f.severity == Severity::Error ? r.errors : r.warnings)++;
            report.sets.push_back(std::move(r));
        }
    } catch (const std::exception&) {
        // Results of sets that had already finished are dropped, so a partial run cannot look like
        // a complete one; the verdict is still NotChecked.
        report.sets.clear();
        report.reason = std::string(kReasonCheckFailed);
        return report;
    }
    // Warnings alone leave the document valid.
    report.verdict = report.errors() > 0 ? Verdict::Invalid : Verdict::Valid;
    return report;
}

} // namespace kivora
