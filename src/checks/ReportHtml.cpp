/*
 * Turns a finished CheckReport into words, either as the one-line verdict or as a whole HTML page
 * that contains that line. The interface texts pass through tr() or count(), so an empty
 * translation yields the English. verdictLine() and findingCounts() return plain text; escaping
 * happens in reportHtml(), at the point where a text enters the markup, so a caller putting the
 * verdict into HTML elsewhere has to escape it itself.
 */
#include "checks/ReportHtml.h"

#include "invoice/InvoiceHtml.h"

#include <string_view>

namespace kivora {

namespace {

// Calling an empty std::function throws std::bad_function_call, so it is tested first.
std::string tr(const ReportTranslate& translate, const char* text) {
    return translate ? translate(text) : std::string(text);
}

// The phrase is translated with its "%1" still inside, which lets a translation place the number
// anywhere. 1 gives "1 error", while 0 takes the plural, "0 errors". Only the first "%1" is
// replaced, and a translation without one shows no number.
std::string count(int n, const char* one, const char* many, const ReportTranslate& translate) {
    std::string text = tr(translate, n == 1 ? one : many);
    if (const std::size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, std::to_string(n));
    return text;
}

std::string setNames(const CheckReport& report) {
    std::string names;
    // Entries without a rule set are skipped, and the comma depends on the names so far, so a
    // skipped entry leaves no stray separator.
    for (const RuleSetReport& s : report.sets)
        if (s.set) names += (names.empty() ? "" : ", ") + std::string(s.set->name());
    return names;
}

} // namespace

std::string htmlEscaped(std::string_view text) { return escapeHtml(text); }

std::string findingCounts(int errors, int warnings, const ReportTranslate& translate) {
    return count(errors, kOneError, kErrors, translate) + ", " + count(warnings, kOneWarning, kWarnings, translate);
}

std::string verdictLine(const CheckReport& report, const std::string& detail, const ReportTranslate& translate) {
    switch (report.verdict) {
    case Verdict::Valid: {
        std::string line = tr(translate, kValid) + ": " + setNames(report);
        if (report.warnings() > 0) line += " (" + count(report.warnings(), kOneWarning, kWarnings, translate) + ")";
        return line;
    }
    case Verdict::Invalid: {
        // With a single set the totals are its own result, so no name is needed.
        if (report.sets.size() < 2) return findingCounts(report.errors(), report.warnings(), translate);
        std::string line;
        for (const RuleSetReport& s : report.sets) {
            if (!s.set) continue;
            if (!line.empty()) line += " \u00b7 ";
            line += std::string(s.set->name()) + ": ";
            // With 2 warnings a set reads "name: valid (2 warnings)" without errors, and "name: 3
            // errors, 2 warnings" with three.
            if (s.errors == 0) {
                line += tr(translate, kSetValid);
                if (s.warnings > 0) line += " (" + count(s.warnings, kOneWarning, kWarnings, translate) + ")";
            } else {
                line += count(s.errors, kOneError, kErrors, translate);
                if (s.warnings > 0) line += ", " + count(s.warnings, kOneWarning, kWarnings, translate);
            }
        }
        return line;
    }
    case Verdict::NotChecked:
        break;
    }
    std::string line = tr(translate, kNotChecked);
    // The reason is translated, but the detail is added as it came.
    if (!report.reason.empty()) line += ": " + (translate ? translate(report.reason) : report.reason);
    if (!detail.empty()) line += " (" + detail + ")";
    return line;
}

std::string reportHtml(const CheckReport& report, const std::string& detail, const std::string& documentName,
                       const ReportTranslate& translate) {
    const std::string title = tr(translate, kChecksTitle) + ": " + documentName;
    std::string html = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + htmlEscaped(title) +
                       "</title>\n</head>\n<body>\n";
    html += "<h1>" + htmlEscaped(tr(translate, kChecksTitle)) + "</h1>\n";
    html += "<p>" + htmlEscaped(tr(translate, kDocumentCaption)) + ": " + htmlEscaped(documentName) + "</p>\n";
    // The class is derived from the verdict, not from the translated line, so it stays the same in
    // every language.
    html += "<p class=\"verdict-" + std::string(verdictText(report.verdict)) + "\"><b>" +
            htmlEscaped(verdictLine(report, detail, translate)) + "</b></p>\n";
    // The rule sets run, with their versions, as the About window names them.
    std::string sets;
    for (const RuleSetReport& s : report.sets)
        if (s.set) sets += (sets.empty() ? "" : ", ") + std::string(s.set->name()) + " (" + std::string(s.set->version()) + ")";
    if (!sets.empty()) html += "<p>" + htmlEscaped(tr(translate, "Checks with the rule sets:") + " " + sets) + "</p>\n";
    const std::vector<Finding> findings = report.findings();
    if (!findings.empty()) {
        html += "<table>\n<thead>\n<tr>";
        // The cells written below have to keep the order of kFindingColumns, or values end up
        // under the wrong heading.
        for (const char* column : kFindingColumns) html += "<th>" + htmlEscaped(tr(translate, column)) + "</th>";
        html += "</tr>\n</thead>\n<tbody>\n";
        for (const Finding& f : findings) {
            html += "<tr>";
            html += "<td>" + htmlEscaped(tr(translate, f.severity == Severity::Error ? kSeverityError : kSeverityWarning)) + "</td>";
            html += "<td>" + htmlEscaped(f.id) + "</td>";
            html += "<td>" + htmlEscaped(f.term) + "</td>";
            // Only severity and message are translated; rule id, term and path are printed as they
            // are.
            html += "<td>" + htmlEscaped(translate ? translate(f.message) : f.message) + "</td>";
            html += "<td>" + htmlEscaped(f.path) + "</td>";
            html += "<td>" + std::to_string(f.line) + "</td>";
            html += "</tr>\n";
        }
        html += "</tbody>\n</table>\n";
    }
    html += "</body>\n</html>\n";
    return html;
}

} // namespace kivora
