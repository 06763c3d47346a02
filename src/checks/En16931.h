#pragma once
// The EN 16931 rule set for UBL (CEN/TC 434 validation artefacts 1.3.16): the
// business rules BR-…, BR-CO-…, BR-DEC-…, the VAT category rules, the code
// list rules BR-CL-…, the UBL syntax rules UBL-SR-… and UBL-DT-… and the
// elements that should not be used, UBL-CR-…. Identifiers, severities and
// conditions are the standard's; the conditions are written here in C++ and
// the messages in our own words.

#include "checks/Rules.h"

#include <vector>

namespace kivora {

const RuleSet& en16931RuleSet();

// The parts the rule set is assembled from (one file each).
void addEn16931BusinessRules(std::vector<Rule>& rules);
void addEn16931VatRules(std::vector<Rule>& rules);
void addEn16931CodeListRules(std::vector<Rule>& rules);
void addUblSyntaxRules(std::vector<Rule>& rules);
void addUblUnusedElementRules(std::vector<Rule>& rules);
// The bulk pass of the UBL-CR-… and UBL-DT-… rules that look for elements and
// attributes anywhere in the document.
void checkUblUnusedElements(const RuleDocument& doc, RuleScratch& scratch,
                            const std::function<void(std::string_view id, El at)>& report);

} // namespace kivora
