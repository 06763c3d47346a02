#pragma once
// kivora --compare-pdf FILE [--format text|json]: the PDF comparison of one
// document file, written for people or for programs.

#include "invoice/PdfCompare.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace kivora {

// The file read and parsed, its invoice compared with its PDF attachment.
// Throws std::runtime_error when the file cannot be read or is not XML.
PdfComparison compareFile(const std::string& path);

// {"file": ..., "notComparable": bool, "reason": ... (only when not
// comparable), "terms": [{"id", "value", "status": "found"|"notFound",
// "page": n (from 1), "rect": [x0, y0, x1, y1] (page points, y downwards; both
// only when found)}]}, one line and a line break.
std::string comparisonJson(const std::string& file, const PdfComparison& comparison);
// A heading line for the file, then one line per term.
std::string comparisonText(const std::string& file, const PdfComparison& comparison);
// 0: comparable and every term found; 1: a term not found, or nothing to
// compare with.
int comparisonExitCode(const PdfComparison& comparison);

// args: what follows --compare-pdf. Returns the exit status; 2 for wrong
// arguments or a file that cannot be read or is not XML.
int runComparePdfCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace kivora
