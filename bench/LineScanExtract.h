#pragma once
// The way the embedded PDF was taken before it came from the parsed document,
// kept only as the baseline pdf_bench measures against: the file's text
// scanned line by line for "application/pdf", the payload cut before the
// next "<", decoded into a zero-filled block.

#include "base/Lines.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivora::linescan {

constexpr std::uint8_t kSkip = 0xFF;
constexpr std::uint8_t kEnd = 0xFE;

constexpr std::array<std::uint8_t, 256> makeTable() {
    std::array<std::uint8_t, 256> t{};
    for (auto& v : t) v = kSkip;
    for (int k = 0; k < 26; ++k) {
        t['A' + k] = static_cast<std::uint8_t>(k);
        t['a' + k] = static_cast<std::uint8_t>(26 + k);
    }
    for (int k = 0; k < 10; ++k) t['0' + k] = static_cast<std::uint8_t>(52 + k);
    t['+'] = 62;
    t['/'] = 63;
    t['='] = kEnd;
    return t;
}

constexpr std::array<std::uint8_t, 256> kTable = makeTable();


class LineScanDecoder {
public:
    void feed(std::string_view piece, std::string& out);
    void finish(std::string& out);
    bool ended() const { return ended_; }

private:
    unsigned acc_ = 0;
    int have_ = 0;
    bool ended_ = false;
};

inline void LineScanDecoder::feed(std::string_view piece, std::string& out) {
    if (ended_ || piece.empty()) return;
    const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
    const auto* const end = p + piece.size();
    const std::size_t start = out.size();
    out.resize(start + (piece.size() + 3) / 4 * 3 + 3);
    char* w = out.data() + start;
    std::uint32_t acc = acc_;
    int have = have_;
    while (p < end) {
        // Fast path: whole groups of four alphabet characters.
        if (have == 0) {
            while (end - p >= 4) {
                const std::uint8_t a = kTable[p[0]], b = kTable[p[1]], c = kTable[p[2]], d = kTable[p[3]];
                if ((a | b | c | d) >= 64) break;
                const std::uint32_t v =
                    (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (std::uint32_t(c) << 6) | d;
                w[0] = static_cast<char>(v >> 16);
                w[1] = static_cast<char>(v >> 8);
                w[2] = static_cast<char>(v);
                w += 3;
                p += 4;
            }
            if (p == end) break;
        }
        const std::uint8_t v = kTable[*p++];
        if (v == kSkip) continue;
        if (v == kEnd) {
            ended_ = true;
            break;
        }
        acc = (acc << 6) | v;
        if (++have == 4) {
            w[0] = static_cast<char>(acc >> 16);
            w[1] = static_cast<char>(acc >> 8);
            w[2] = static_cast<char>(acc);
            w += 3;
            acc = 0;
            have = 0;
        }
    }
    acc_ = acc;
    have_ = have;
    out.resize(static_cast<std::size_t>(w - out.data()));
}

inline void LineScanDecoder::finish(std::string& out) {
    // The incomplete last group, as padding to four would finish it.
    if (have_ == 2) {
        out += static_cast<char>(acc_ >> 4);
    } else if (have_ == 3) {
        out += static_cast<char>(acc_ >> 10);
        out += static_cast<char>(acc_ >> 2);
    }
    acc_ = 0;
    have_ = 0;
    ended_ = true;
}

constexpr std::string_view kMime = "application/pdf";

// Everything after the first occurrence of marker, or nothing.
inline std::optional<std::string_view> after(std::string_view text, std::string_view marker) {
    const std::size_t at = text.find(marker);
    if (at == std::string_view::npos) return std::nullopt;
    return text.substr(at + marker.size());
}

// The payload as pieces of the document (the rest of the start tag's line and
// the lines after it), cut before the first "<"; nothing when no line
// mentions "application/pdf". Continuation lines join without separator.
inline std::optional<std::vector<std::string_view>> payloadPieces(std::string_view document) {
    LineSplitter lines(document);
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

inline std::optional<std::string> extractPdfBytes(std::string_view document) {
    const auto pieces = payloadPieces(document);
    if (!pieces) return std::nullopt;
    std::size_t length = 0;
    for (std::string_view p : *pieces) length += p.size();
    std::string pdf;
    pdf.reserve(length / 4 * 3 + 8);
    LineScanDecoder decoder;
    for (std::string_view p : *pieces) {
        decoder.feed(p, pdf);
        if (decoder.ended()) break;
    }
    decoder.finish(pdf);
    return pdf;
}

} // namespace kivora::linescan
