/*
 * Builds the EN 16931 rule set once, on the first call, by letting five functions append their
 * rules to one vector; later calls return the same static object. The unused-element bulk pass is
 * handed over beside them.
 */
#include "checks/En16931.h"

namespace kivora {

const RuleSet& en16931RuleSet() {
    static const RuleSet set = [] {
        std::vector<Rule> rules;
        addEn16931BusinessRules(rules);
        addEn16931VatRules(rules);
        addEn16931CodeListRules(rules);
        addUblSyntaxRules(rules);
        addUblUnusedElementRules(rules);
        return RuleSet("en16931", "EN 16931", "validation artefacts 1.3.16", std::move(rules), checkUblUnusedElements,
                       {"The buyer's VAT identifier (BT-48) must start with a country prefix such as BE.",
                        "The tax representative's VAT identifier (BT-63) must start with a country prefix such as BE."});
    }();
    return set;
}

} // namespace kivora
