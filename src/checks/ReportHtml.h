#pragma once
// The checks' report in words: the one-line verdict the window shows, and the
// whole report as an HTML page (escaped; a PDF is laid out from it).

#include "checks/Check.h"

#include <functional>
#include <string>

namespace kivora {

// An interface text → its translation (Vertaal); empty: the English text.
using ReportTranslate = std::function<std::string(const std::string&)>;

// The report's interface texts, in English (every one goes through the translation).
inline constexpr const char* kValid = "Valid";
inline constexpr const char* kSetValid = "valid";  // a rule set's own result beside another's
inline constexpr const char* kNotChecked = "Not checked";
inline constexpr const char* kOneError = "%1 error";
inline constexpr const char* kErrors = "%1 errors";
inline constexpr const char* kOneWarning = "%1 warning";
inline constexpr const char* kWarnings = "%1 warnings";
inline constexpr const char* kSeverityError = "Error";
inline constexpr const char* kSeverityWarning = "Warning";
// The findings' columns, in the window's and the report's order.
inline constexpr const char* kFindingColumns[] = {"Severity", "Rule", "Term", "Message", "Where", "Line"};
inline constexpr const char* kChecksTitle = "Checks";
inline constexpr const char* kDocumentCaption = "Document";

// "3 errors, 2 warnings" (the singular for exactly one).
std::string findingCounts(int errors, int warnings, const ReportTranslate& translate);

// The verdict in one line:
//   valid        "Valid: EN 16931" with every set's name, plus the warnings' count when there are any
//   invalid      "3 errors, 2 warnings"; with more than one rule set each set's own
//                result: "EN 16931: valid · PEPPOL BIS 3.0: 2 errors"
//   not checked  "Not checked: <reason>", the reason translated and the detail (the
//                XML reader's or the system's message) after it in brackets
std::string verdictLine(const CheckReport& report, const std::string& detail, const ReportTranslate& translate);

// The report as a whole HTML page: the document's name, the verdict and a
// table of the findings with its header row in <thead> (repeated on every page).
// Every text from the document or the file name is escaped.
std::string reportHtml(const CheckReport& report, const std::string& detail, const std::string& documentName,
                       const ReportTranslate& translate);

// Text as HTML character data or attribute value: & < > " ' escaped.
std::string htmlEscaped(std::string_view text);

} // namespace kivora
