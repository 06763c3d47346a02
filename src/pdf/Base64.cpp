#include "pdf/Base64.h"

#include <array>
#include <cstdint>

namespace kivora {

namespace {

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

} // namespace

void Base64Decoder::feed(std::string_view piece, std::string& out) {
    if (ended_ || piece.empty()) return;
    // Decoded bytes gather in a small buffer and are appended from there, so out
    // only ever grows by decoded bytes, never by a zero-filled block: a caller
    // that reserved room for the whole payload gets no reallocation either.
    constexpr std::size_t kChunk = 16 * 1024;
    char chunk[kChunk];
    char* w = chunk;
    char* const full = chunk + kChunk - 3;  // below it, a whole group still fits
    const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
    const auto* const end = p + piece.size();
    std::uint32_t acc = acc_;
    int have = have_;
    while (p < end) {
        if (w >= full) {
            out.append(chunk, static_cast<std::size_t>(w - chunk));
            w = chunk;
        }
        // Fast path: whole groups of four alphabet characters.
        if (have == 0) {
            while (end - p >= 4 && w < full) {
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
            if (w >= full) continue;
        }
        const std::uint8_t v = kTable[*p++];
        if (v == kSkip) {
            // The line break and indentation between wrapped lines, at once.
            while (p < end && kTable[*p] == kSkip) ++p;
            continue;
        }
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
    out.append(chunk, static_cast<std::size_t>(w - chunk));
}

void Base64Decoder::finish(std::string& out) {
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

std::string decodeBase64Lenient(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    Base64Decoder decoder;
    decoder.feed(text, out);
    decoder.finish(out);
    return out;
}

} // namespace kivora
