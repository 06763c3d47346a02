#pragma once
// Checking one parsed document against rule sets: the verdict and the findings
// of each set. The window, --dump and --validate all report this.

#include "checks/Rules.h"

#include <string>
#include <vector>

namespace kivora {

class XmlTree;

enum class Verdict : std::uint8_t { Valid, Invalid, NotChecked };
std::string_view verdictText(Verdict verdict);  // "valid", "invalid", "not-checked"

struct RuleSetReport {
    const RuleSet* set = nullptr;
    std::vector<Finding> findings;
    int errors = 0;
    int warnings = 0;
};

struct CheckReport {
    Verdict verdict = Verdict::NotChecked;
    std::string reason;                 // why not checked (English, as the report shows it)
    std::vector<RuleSetReport> sets;    // one per rule set, in the order asked
    int errors() const;
    int warnings() const;
    std::vector<Finding> findings() const;  // every set's, in set order
};

// The rule sets this build has, in their display order.
std::vector<const RuleSet*> builtRuleSets();
const RuleSet* ruleSetByKey(std::string_view key);

// Checks the invoice or credit note in the tree (the document element, or the
// one inside an envelope). Anything else is not checked, with the reason; a
// check that stops on an unexpected error says so rather than calling the
// document valid.
CheckReport checkDocument(const XmlTree& tree, const std::vector<const RuleSet*>& sets);

} // namespace kivora
