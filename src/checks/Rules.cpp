/*
 * Indexes a table of rules by where they run, then evaluates them against one document and turns
 * each broken rule into a finding. The constructor sorts rule positions into buckets, so a run
 * walks the elements once and tries only the rules filed under each element's name. Conditions and
 * the bulk pass share one scratch per run, and both add to the same raw list. That list is sorted
 * before paths and lines are looked up.
 */
#include "checks/Rules.h"

#include <algorithm>
#include <stdexcept>

namespace kivora {

std::string_view severityText(Severity severity) { return severity == Severity::Error ? "error" : "warning"; }

RuleSet::RuleSet(std::string_view key, std::string_view name, std::string_view version, std::vector<Rule> rules,
                 BulkCheck bulk, std::vector<std::string_view> extraMessages)
    : key_(key), name_(name), version_(version), rules_(std::move(rules)), bulk_(bulk),
      extraMessages_(std::move(extraMessages)), byName_(static_cast<std::size_t>(UblName::Count)) {
    for (std::size_t i = 0; i < rules_.size(); ++i) {
        const Rule& r = rules_[i];
        // The keys are views of the rules' own id text, so that text must outlive the set.
        if (!byId_.emplace(r.id, i).second) throw std::logic_error("rule listed twice: " + std::string(r.id));
        switch (r.anchor.kind) {
        case Anchor::Kind::Document: onDocument_.push_back(i); break;
        case Anchor::Kind::AnyElement: onAnyElement_.push_back(i); break;
        case Anchor::Kind::Element:
            // Together with the test on orElement below, this keeps the Unknown bucket empty, so
            // elements no rule names cost nothing in run.
            if (r.anchor.element.name == UblName::Unknown) throw std::logic_error("rule on an unnamed element: " + std::string(r.id));
            byName_[static_cast<std::size_t>(r.anchor.element.name)].push_back(i);
            if (r.anchor.orElement.name != UblName::Unknown) byName_[static_cast<std::size_t>(r.anchor.orElement.name)].push_back(i);
            break;
        case Anchor::Kind::Bulk:
            if (bulk_ == nullptr) throw std::logic_error("bulk rule without a bulk pass: " + std::string(r.id));
            break;
        }
        if (r.anchor.kind != Anchor::Kind::Bulk && r.holds == nullptr)
            throw std::logic_error("rule without a condition: " + std::string(r.id));
    }
}

const Rule* RuleSet::find(std::string_view id) const {
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : &rules_[it->second];
}

std::vector<std::string_view> RuleSet::messages() const {
    std::vector<std::string_view> all;
    for (const Rule& r : rules_) all.push_back(r.message);
    all.insert(all.end(), extraMessages_.begin(), extraMessages_.end());
    std::sort(all.begin(), all.end());
    // unique drops only adjacent equals, hence the sort first: B, A, B becomes A, B, B and then A,
    // B.
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

std::vector<Finding> RuleSet::run(const RuleDocument& doc) const {
    struct Raw {
        El at;
        std::size_t rule;
        // Views are copied into strings only once all rules have run, so a condition must name
        // text that outlives its call, such as a literal.
        std::string_view term, message;  // when the condition named its own
    };
    std::vector<Raw> raw;
    RuleScratch scratch(doc);
    auto evaluate = [&](std::size_t ruleIndex, El ctx) {
        Eval e{doc, ctx, ctx, scratch};
        // A condition may move `at` to an element that turns out absent; the finding then points
        // at the context, as path and line need a real element.
        if (!rules_[ruleIndex].holds(e)) raw.push_back({e.at == kNoEl ? ctx : e.at, ruleIndex, e.term, e.message});
    };

    for (std::size_t i : onDocument_) evaluate(i, doc.root());
    for (El el = 0; el < static_cast<El>(doc.size()); ++el) {
        for (std::size_t i : byName_[static_cast<std::size_t>(doc.name(el))]) {
            const Anchor& a = rules_[i].anchor;
            const QName here{doc.ns(el), doc.name(el)};
            // The bucket matches the local name alone, so the namespace is still to be compared.
            const bool named = (here.ns == a.element.ns && here.name == a.element.name) ||
                               (here.ns == a.orElement.ns && here.name == a.orElement.name);
            if (!named) continue;
            if (a.where != nullptr && !a.where(doc, el)) continue;
            evaluate(i, el);
        }
        // Unlike element rules, these must carry a `where`: it is called with no null test.
        for (std::size_t i : onAnyElement_)
            if (rules_[i].anchor.where(doc, el)) evaluate(i, el);
    }
    if (bulk_ != nullptr)
        bulk_(doc, scratch, [&](std::string_view id, El at) {
            const auto it = byId_.find(id);
            if (it == byId_.end()) throw std::logic_error("bulk pass reports an unknown rule: " + std::string(id));
            raw.push_back({at, it->second, {}, {}});
        });

    // Document order of the elements pointed at, then the table's order.
    std::stable_sort(raw.begin(), raw.end(), [](const Raw& a, const Raw& b) {
        // Element numbers follow document order. Raw entries (element 7, rule 2), (3, 9), (3, 4)
        // come out as (3, 4), (3, 9), (7, 2).
        return a.at != b.at ? a.at < b.at : a.rule < b.rule;
    });
    std::vector<Finding> findings;
    findings.reserve(raw.size());
    for (const Raw& r : raw) {
        const Rule& rule = rules_[r.rule];
        Finding f;
        f.id = rule.id;
        f.severity = rule.severity;
        f.term = r.term.empty() ? rule.term : r.term;
        f.message = r.message.empty() ? rule.message : r.message;
        f.path = doc.path(r.at);
        f.line = doc.line(r.at);
        f.node = doc.treeNode(r.at);
        findings.push_back(std::move(f));
    }
    return findings;
}

} // namespace kivora
