/*
 * Turns the arguments of the --validate command into a request, checks the requested files on
 * several threads, and prints the outcome as text or JSON with an exit code. Argument errors stop
 * the run before a file is opened. After that, a failure belongs to one file: it is stored in that
 * file's FileCheck, and the other files are still checked. Results keep the order of the arguments
 * whichever thread finishes first, and both report writers and the exit code are computed from
 * that same list.
 */
#include "checks/Validate.h"

#include "checks/ReportHtml.h"

#include "base/JsonStream.h"

#include "checks/CheckTexts.h"
#include "base/Files.h"
#include "base/Utf8.h"
#include "documents/XmlTree.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <thread>

namespace kivora {

namespace {

// Keeps empty pieces, so a stray comma reaches the key lookup instead of vanishing: "a,,b" gives
// "a", "", "b". An empty string gives no pieces at all.
std::vector<std::string> splitCommas(const std::string& s) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, ',')) parts.push_back(part);
    // getline reports no last empty piece after a closing comma, so it is added here: "a," gives
    // "a" and "".
    if (!s.empty() && s.back() == ',') parts.emplace_back();
    return parts;
}

std::string knownRuleSets() {
    std::string keys;
    for (const RuleSet* s : builtRuleSets()) keys += (keys.empty() ? "" : ", ") + std::string(s->key());
    return keys;
}

// Reading and parsing each have their own catch, so the reason tells an unreadable file from one
// that is not XML. On both early returns the report keeps its initial verdict and the exception
// text goes into detail. Exceptions from checkDocument are not caught here but in the worker loop
// of validateFiles.
FileCheck checkFile(const std::string& file, const std::vector<const RuleSet*>& sets) {
    FileCheck c;
    c.file = file;
    std::string bytes;
    try {
        bytes = readFileBytes(file);
    } catch (const std::exception& e) {
        // Only a failed read sets this flag; it leads to the message on the error stream and to
        // exit code 2.
        c.unreadable = true;
        c.report.reason = std::string(kReasonUnreadable);
        c.detail = e.what();
        return c;
    }
    XmlTree tree;
    try {
        tree = XmlTree::parse(bytes);
    } catch (const std::exception& e) {
        c.report.reason = std::string(kReasonNotXml);
        c.detail = e.what();
        return c;
    }
    c.report = checkDocument(tree, sets);
    return c;
}

std::string plural(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

std::string setNames(const CheckReport& r) {
    std::string names;
    for (const RuleSetReport& s : r.sets) names += (names.empty() ? "" : ", ") + std::string(s.set->name());
    return names;
}

} // namespace

// Returns nullopt with error filled in at the first bad argument. Options and files may be mixed
// in any order, and a file named twice is kept twice.
std::optional<ValidateRequest> parseValidateArguments(const std::vector<std::string>& args, std::string& error) {
    ValidateRequest request;
    bool formatGiven = false, rulesGiven = false, onlyFiles = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An empty argument and a lone "-" count as files, as does everything after "--", so a
        // file named "--rules" can be passed as "-- --rules". The empty test must come before a[0]
        // is looked at.
        if (onlyFiles || a.empty() || a[0] != '-' || a == "-") {
            request.files.push_back(a);
        } else if (a == "--") {
            onlyFiles = true;
        } else if (a == "--format") {
            // The test for a following argument has to precede the reads of args[i + 1], which
            // would otherwise run past the end.
            if (formatGiven || i + 1 == args.size() || (args[i + 1] != "text" && args[i + 1] != "json")) {
                error = "--format takes text or json, once";
                return std::nullopt;
            }
            request.format = args[++i] == "json" ? ReportFormat::Json : ReportFormat::Text;
            formatGiven = true;
        } else if (a == "--rules") {
            if (rulesGiven || i + 1 == args.size()) {
                error = "--rules takes a list of rule sets, once (" + knownRuleSets() + ")";
                return std::nullopt;
            }
            // The next argument is taken as the value even if it starts with a dash, and ++i keeps
            // the loop from reading it again as an option or file.
            const std::vector<std::string> keys = splitCommas(args[++i]);
            if (keys.empty()) {
                error = "--rules takes a list of rule sets (" + knownRuleSets() + ")";
                return std::nullopt;
            }
            for (const std::string& key : keys) {
                const RuleSet* set = ruleSetByKey(key);
                if (set == nullptr) {
                    error = "unknown rule set \"" + key + "\" (this build has: " + knownRuleSets() + ")";
                    return std::nullopt;
                }
                // Repeated keys are dropped and the order of first mention is kept: "b,a,b"
                // selects b, then a.
                if (std::find(request.sets.begin(), request.sets.end(), set) == request.sets.end()) request.sets.push_back(set);
            }
            rulesGiven = true;
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    if (request.files.empty()) {
        error = "--validate needs at least one FILE";
        return std::nullopt;
    }
    if (!rulesGiven) request.sets = builtRuleSets();
    return request;
}

// The calling thread works too, so threads counts it: 3 files with threads = 8 are cut to 3, which
// starts 2 extra threads. The same RuleSet objects are used by all workers at once, so checking
// must not change them without synchronisation.
std::vector<FileCheck> validateFiles(const std::vector<std::string>& files, const std::vector<const RuleSet*>& sets,
                                     unsigned threads) {
    // Sized in full up front and never resized while workers run; each writes only to its own
    // elements, so no lock is needed.
    std::vector<FileCheck> results(files.size());
    // hardware_concurrency may return 0 when the count is unknown, hence the minimum of 1.
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    threads = std::min<unsigned>(threads, static_cast<unsigned>(files.size()));
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // The atomic increment hands each index to exactly one worker, and a slow file does not
        // hold up the rest. With no files the first index already ends the loop.
        for (std::size_t i = next++; i < files.size(); i = next++) {
            // An exception that left a pool thread would end the whole process, so it is turned
            // into a result for this file.
            try {
                results[i] = checkFile(files[i], sets);
            } catch (const std::exception& e) {  // out of memory and the like: the file's entry says so
                results[i] = FileCheck{};
                results[i].file = files[i];
                results[i].report.reason = std::string(kReasonCheckFailed);
                results[i].detail = e.what();
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    // The workers hold references to locals of this function, so all must have finished before it
    // returns.
    for (std::thread& t : pool) t.join();
    return results;
}

std::string jsonString(std::string_view text) { return jsonQuoted(text); }

std::string validationJson(const std::vector<FileCheck>& checks) {
    std::string out = "[";
    for (std::size_t k = 0; k < checks.size(); ++k) {
        const FileCheck& c = checks[k];
        out += k == 0 ? "\n  {" : ",\n  {";
        out += "\"file\": " + jsonString(c.file);
        out += ", \"verdict\": " + jsonString(verdictText(c.report.verdict));
        // The reason key is present only for files that were not checked, while findings is
        // written for every file, as [] when there are none.
        if (c.report.verdict == Verdict::NotChecked) {
            std::string reason = c.report.reason;
            if (!c.detail.empty()) reason += " (" + c.detail + ")";
            out += ", \"reason\": " + jsonString(reason);
        }
        out += ", \"findings\": [";
        const std::vector<Finding> findings = c.report.findings();
        for (std::size_t i = 0; i < findings.size(); ++i) {
            const Finding& f = findings[i];
            out += i == 0 ? "\n    {" : ",\n    {";
            out += "\"id\": " + jsonString(f.id);
            out += ", \"severity\": " + jsonString(severityText(f.severity));
            out += ", \"term\": " + (f.term.empty() ? std::string("null") : jsonString(f.term));
            out += ", \"message\": " + jsonString(f.message);
            out += ", \"path\": " + jsonString(f.path);
            out += ", \"line\": " + std::to_string(f.line) + "}";
        }
        out += findings.empty() ? "]}" : "\n  ]}";
    }
    out += checks.empty() ? "]\n" : "\n]\n";
    return out;
}

std::string validationText(const std::vector<FileCheck>& checks) {
    std::string out;
    for (const FileCheck& c : checks) {
        const CheckReport& r = c.report;
        out += c.file + ": ";
        if (r.verdict == Verdict::NotChecked) {
            out += "not checked: " + r.reason;
            if (!c.detail.empty()) out += " (" + c.detail + ")";
            out += "\n";
            continue;
        }
        if (r.verdict == Verdict::Invalid && r.sets.size() > 1) {
            // Each set's own result: "invalid: EN 16931: valid · PEPPOL BIS 3.0: 2 errors".
            out += std::string(verdictText(r.verdict)) + ": " + verdictLine(r, std::string(), {});
        } else {
            out += std::string(verdictText(r.verdict)) + " (" + setNames(r) + ")";
            // Both counts are printed once either is above zero, as in "1 error, 0 warnings".
            if (r.errors() + r.warnings() > 0)
                out += ": " + plural(r.errors(), "error", "errors") + ", " + plural(r.warnings(), "warning", "warnings");
        }
        out += "\n";
        for (const Finding& f : r.findings()) {
            out += "  " + std::string(severityText(f.severity)) + " " + f.id;
            if (!f.term.empty()) out += " (" + f.term + ")";
            out += " line " + std::to_string(f.line) + ": " + f.message + "\n";
            out += "    at " + f.path + "\n";
        }
    }
    return out;
}

// An unreadable file outranks every other result, so 2 is returned at once even if an earlier file
// had set 1. A file that was read but not checked counts as 1, like an invalid one.
int validationExitCode(const std::vector<FileCheck>& checks) {
    int code = 0;
    for (const FileCheck& c : checks) {
        if (c.unreadable) return 2;
        if (c.report.verdict != Verdict::Valid) code = 1;
    }
    return code;
}

// Bad arguments give exit code 2, the same as an unreadable file. Unreadable files are named on
// err and also appear in the report on out, which is written in full whatever the exit code.
int runValidateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    const std::optional<ValidateRequest> request = parseValidateArguments(args, error);
    if (!request) {
        err << "kivora: " << error << "\n"
            << "Usage: kivora --validate FILE... [--format text|json] [--rules " << knownRuleSets() << "]\n";
        return 2;
    }
    const std::vector<FileCheck> checks = validateFiles(request->files, request->sets);
    for (const FileCheck& c : checks)
        if (c.unreadable) err << "kivora: cannot read " << c.file << ": " << c.detail << "\n";
    out << (request->format == ReportFormat::Json ? validationJson(checks) : validationText(checks));
    out.flush();
    return validationExitCode(checks);
}

} // namespace kivora
