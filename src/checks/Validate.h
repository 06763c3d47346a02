#pragma once
// kivora --validate FILE... [--format text|json] [--rules en16931,...]: checks
// each file against the rule sets, in parallel on all cores, and reports one
// result per file in argument order.

#include "checks/Check.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace kivora {

enum class ReportFormat : std::uint8_t { Text, Json };

struct ValidateRequest {
    std::vector<std::string> files;
    ReportFormat format = ReportFormat::Text;
    std::vector<const RuleSet*> sets;  // every built set unless --rules names some
};

// The arguments after --validate; empty with `error` set when they are wrong.
std::optional<ValidateRequest> parseValidateArguments(const std::vector<std::string>& args, std::string& error);

struct FileCheck {
    std::string file;
    CheckReport report;
    bool unreadable = false;  // the file could not be read at all
    std::string detail;       // the system's or the XML reader's message, when not checked
};

// Reads, parses and checks every file; `threads` 0 means one per core.
std::vector<FileCheck> validateFiles(const std::vector<std::string>& files, const std::vector<const RuleSet*>& sets,
                                     unsigned threads = 0);

// One JSON array, an object per file in order: file, verdict, reason (when not
// checked), findings (id, severity, term or null, message, path, line).
std::string validationJson(const std::vector<FileCheck>& checks);
std::string validationText(const std::vector<FileCheck>& checks);

// 0 when every file is valid, 2 when a file could not be read, else 1 (a file
// with an error, or one that is not an invoice the rules can check).
int validationExitCode(const std::vector<FileCheck>& checks);

// The whole command: arguments after --validate, report on `out`, problems
// (wrong arguments, unreadable files) on `err`. Returns the exit code.
int runValidateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// A JSON string literal of UTF-8 text (invalid bytes become U+FFFD).
std::string jsonString(std::string_view text);

} // namespace kivora
