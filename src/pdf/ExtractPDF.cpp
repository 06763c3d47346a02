#include "pdf/ExtractPDF.h"

#include "app/Files.h"
#include "pdf/Base64.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

namespace kivora {

namespace {

constexpr std::string_view kMime = "application/pdf";

// The lines of a text: a line ends at CR, LF or CR LF, and the break is never
// part of the line.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}
    bool next(std::string_view& line) {
        if (pos_ >= text_.size()) return false;
        const std::size_t end = lineBreak(pos_);
        if (end == std::string_view::npos) {
            line = text_.substr(pos_);
            pos_ = text_.size();
            return true;
        }
        line = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        if (text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
        return true;
    }

private:
    // The position of the next CR or LF from pos on, or npos.
    std::size_t lineBreak(std::size_t pos) const {
        const char* const begin = text_.data();
        const char* p = begin + pos;
        const char* const end = begin + text_.size();
        for (; p < end; ++p) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c <= '\r' && (c == '\n' || c == '\r')) return static_cast<std::size_t>(p - begin);
        }
        return std::string_view::npos;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// Everything after the first occurrence of marker, or nothing.
std::optional<std::string_view> after(std::string_view text, std::string_view marker) {
    const std::size_t at = text.find(marker);
    if (at == std::string_view::npos) return std::nullopt;
    return text.substr(at + marker.size());
}

std::string readWholeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("Unable to open file \"" + path + "\": " + std::strerror(errno));
    FileDescriptor guard(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw std::runtime_error("Unable to read file \"" + path + "\": " + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) throw std::runtime_error("Unable to read file \"" + path + "\": " + std::strerror(EISDIR));
    std::string bytes;
    if (st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("Unable to read file \"" + path + "\": " + std::strerror(errno));
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

} // namespace

namespace {

// The payload as pieces of the document (the rest of the start tag's line and
// the lines after it), cut before the first "<"; nothing when no line
// mentions "application/pdf". Continuation lines join without separator.
std::optional<std::vector<std::string_view>> payloadPieces(std::string_view document) {
    LineReader lines(document);
    std::string_view line;
    std::optional<std::string_view> rest;
    while (lines.next(line)) {
        rest = after(line, kMime);
        if (rest) break;
    }
    if (!rest) return std::nullopt;

    std::string_view first = *rest;
    if (first.find('>') == std::string_view::npos) {
        // The start tag goes on over the next lines (a file name attribute
        // under the MIME type): the payload starts after its closing ">".
        first = {};
        while (lines.next(line)) {
            if (auto tail = after(line, ">")) {
                first = *tail;
                break;
            }
        }
    } else if (auto tail = after(first, "pdf\">")) {
        first = *tail;  // the end of a file name ending in "pdf"
    } else if (auto tail2 = after(first, "\">")) {
        first = *tail2;  // the end of the attribute list
    } else {
        first.remove_prefix(1);
    }

    std::vector<std::string_view> pieces;
    const bool closedOnThisLine = first.find("EmbeddedDocumentBinaryObject") != std::string_view::npos;
    if (!closedOnThisLine) {
        if (const std::size_t gt = first.find('>'); gt != std::string_view::npos) first.remove_prefix(gt + 1);
    }
    std::string_view piece = first;
    for (;;) {
        if (const std::size_t lt = piece.find('<'); lt != std::string_view::npos) {
            pieces.push_back(piece.substr(0, lt));
            return pieces;
        }
        pieces.push_back(piece);
        // Gather the next line only while the closing tag is still to come.
        if (closedOnThisLine || !lines.next(piece)) break;
    }
    // No "<" at all: a truncated payload counts as empty.
    return std::vector<std::string_view>{};
}

} // namespace

std::optional<std::string> extractPdfBytes(std::string_view document) {
    const auto pieces = payloadPieces(document);
    if (!pieces) return std::nullopt;
    std::size_t length = 0;
    for (std::string_view p : *pieces) length += p.size();
    std::string pdf;
    pdf.reserve(length / 4 * 3 + 8);
    Base64Decoder decoder;
    for (std::string_view p : *pieces) {
        decoder.feed(p, pdf);
        if (decoder.ended()) break;
    }
    decoder.finish(pdf);
    return pdf;
}

ExtractResult ExtractPDFFromUBL(const std::string& SourceFile, const std::string& TargetFile) {
    std::optional<std::string> pdf = extractPdfBytes(readWholeFile(SourceFile));
    if (!pdf) throw NoEmbeddedPdfError();
    // An empty result is never written: an existing file of that name keeps
    // its contents, and no empty file is left behind.
    if (pdf->empty()) return ExtractResult::Empty;
    writeFileAtomically(TargetFile, *pdf);
    return ExtractResult::Written;
}

} // namespace kivora
