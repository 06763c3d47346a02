#pragma once
// The checks engine: a rule set is a table of rules, each with its official
// identifier, its severity as published, the business term it concerns, the
// part of the document it is about, the elements it runs on and its condition
// in C++. EN 16931 is one such table; PEPPOL BIS Billing 3.0 and national rule
// sets are others on the same engine.

#include "checks/RuleDocument.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace kivora {

enum class Severity : std::uint8_t { Error, Warning };  // as published: fatal is an error
std::string_view severityText(Severity severity);       // "error", "warning"

// The part of the document a rule is about.
enum class RuleScope : std::uint8_t {
    Document, Party, Delivery, Payment, AllowanceCharge, Totals, VatBreakdown, Line, Attachment, Syntax,
};

// Facts a rule set works out once per document (sums per VAT category, …) and
// its conditions share: get<T>() builds a T from the document on first use.
class RuleScratch {
public:
    explicit RuleScratch(const RuleDocument& doc) : doc_(doc) {}
    template <class T>
    const T& get() {
        auto& slot = items_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>(doc_);
        return *static_cast<const T*>(slot.get());
    }

private:
    const RuleDocument& doc_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> items_;
};

// What a condition sees: the document, the element it runs on, and where a
// finding will point (the context element unless the condition moves it). A
// condition may also name a more precise term and message for the finding
// (one of the rule set's listed texts).
struct Eval {
    const RuleDocument& doc;
    El ctx;
    El at;
    RuleScratch& scratch;
    std::string_view term = {};
    std::string_view message = {};
};

using Condition = bool (*)(Eval&);                 // true when the rule holds
using Where = bool (*)(const RuleDocument&, El);   // an extra test on a context element

// The elements a rule's condition runs on.
struct Anchor {
    enum class Kind : std::uint8_t { Document, Element, AnyElement, Bulk };
    Kind kind = Kind::Document;
    QName element{Ns::Other, UblName::Unknown};
    QName orElement{Ns::Other, UblName::Unknown};  // a second name it runs on (invoice or credit note line)
    Where where = nullptr;
};
constexpr Anchor onDocument() { return {}; }
constexpr Anchor on(QName element, Where where = nullptr) {
    return {Anchor::Kind::Element, element, {Ns::Other, UblName::Unknown}, where};
}
constexpr Anchor on(QName element, QName orElement, Where where = nullptr) {
    return {Anchor::Kind::Element, element, orElement, where};
}
constexpr Anchor onAnyElement(Where where) {
    return {Anchor::Kind::AnyElement, {Ns::Other, UblName::Unknown}, {Ns::Other, UblName::Unknown}, where};
}
// Checked by the rule set's own pass over the document (many similar rules at once).
constexpr Anchor inBulk() { return {Anchor::Kind::Bulk, {Ns::Other, UblName::Unknown}, {Ns::Other, UblName::Unknown}, nullptr}; }

struct Rule {
    std::string_view id;       // the official identifier: "BR-CO-10"
    Severity severity;
    std::string_view term;     // "BT-106", "BG-23", or empty when no single term
    RuleScope scope;
    Anchor anchor;
    Condition holds;           // null for bulk rules
    std::string_view message;  // our plain words, English
};

struct Finding {
    std::string id;
    Severity severity = Severity::Error;
    std::string term;
    std::string message;
    std::string path;
    int line = 0;
    std::int32_t node = -1;  // the XmlTree node, for showing it
};

// A rule set's pass over the document for its bulk rules: it reports each
// broken rule by identifier with the element the finding points at.
using BulkCheck = void (*)(const RuleDocument&, RuleScratch&, const std::function<void(std::string_view id, El at)>& report);

class RuleSet {
public:
    RuleSet(std::string_view key, std::string_view name, std::string_view version, std::vector<Rule> rules,
            BulkCheck bulk = nullptr, std::vector<std::string_view> extraMessages = {});

    std::string_view key() const { return key_; }        // as --rules names it: "en16931"
    std::string_view name() const { return name_; }      // "EN 16931"
    std::string_view version() const { return version_; }
    const std::vector<Rule>& rules() const { return rules_; }
    const Rule* find(std::string_view id) const;
    // Every message a finding of this set can carry (for the language files).
    std::vector<std::string_view> messages() const;

    // Every rule on the document; findings in document order.
    std::vector<Finding> run(const RuleDocument& doc) const;

private:
    std::string_view key_, name_, version_;
    std::vector<Rule> rules_;
    BulkCheck bulk_;
    std::vector<std::string_view> extraMessages_;
    std::unordered_map<std::string_view, std::size_t> byId_;
    std::vector<std::size_t> onDocument_, onAnyElement_;
    std::vector<std::vector<std::size_t>> byName_;  // element rules by the element's Name
};

} // namespace kivora
