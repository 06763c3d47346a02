#include "documents/XmlFastReader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kivora {

namespace {

// What a byte of character data asks of the text scanner.
enum : std::uint8_t {
    kPlain = 0,    // copied as it is
    kStop = 1,     // '<', '&', ']', CR, a byte from 0x80 on, a control other than tab and LF
};

constexpr std::array<std::uint8_t, 256> makeTextTable() {
    std::array<std::uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        const bool control = b < 0x20 && b != '\t' && b != '\n';
        t[static_cast<std::size_t>(b)] = (control || b >= 0x80 || b == '<' || b == '&' || b == ']') ? kStop : kPlain;
    }
    return t;
}
constexpr std::array<std::uint8_t, 256> kText = makeTextTable();

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isNameStart(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'; }
bool isNameChar(unsigned char c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// Declines the document: anything the reader does not handle, or an error.
struct Decline {};

class Reader {
public:
    Reader(std::string_view bytes, XmlEvents& events)
        : base_(reinterpret_cast<const unsigned char*>(bytes.data())), p_(base_), end_(base_ + bytes.size()),
          events_(events) {}

    void read() {
        if (left() >= 3 && p_[0] == 0xEF && p_[1] == 0xBB && p_[2] == 0xBF) p_ += 3;
        if (startsWith("<?xml") && left() > 5 && (isSpace(p_[5]) || p_[5] == '?')) declaration();
        // Before the root element: white space, comments, instructions.
        for (;;) {
            skipSpace();
            need(1);
            if (*p_ != '<') throw Decline{};
            if (startsWith("<!--")) comment();
            else if (startsWith("<?")) instruction();
            else break;  // a DOCTYPE or anything else declines in startTag
        }
        content();
        // After it: the same.
        for (;;) {
            skipSpace();
            if (p_ == end_) return;
            if (startsWith("<!--")) comment();
            else if (startsWith("<?")) instruction();
            else throw Decline{};
        }
    }

private:
    // An attribute while its tag is read.
    struct Pending {
        std::string_view name;
        std::string_view value;                    // a view into the bytes, unless copied
        std::size_t valueAt = 0, valueLength = 0;  // into values_, when copied
        bool copied = false;
    };

    std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }
    std::uint64_t at(const unsigned char* p) const { return static_cast<std::uint64_t>(p - base_); }
    void need(std::size_t n) const {
        if (left() < n) throw Decline{};
    }
    bool startsWith(std::string_view s) const {
        return left() >= s.size() && std::memcmp(p_, s.data(), s.size()) == 0;
    }
    void expect(std::string_view s) {
        if (!startsWith(s)) throw Decline{};
        p_ += s.size();
    }
    void skipSpace() {
        while (p_ < end_ && isSpace(*p_)) ++p_;
    }
    std::string_view view(const unsigned char* from, const unsigned char* to) const {
        return {reinterpret_cast<const char*>(from), static_cast<std::size_t>(to - from)};
    }

    // An ASCII name; anything else (a name outside ASCII included) declines.
    std::string_view name() {
        const unsigned char* from = p_;
        if (p_ == end_ || !isNameStart(*p_)) throw Decline{};
        ++p_;
        while (p_ < end_ && isNameChar(*p_)) ++p_;
        if (p_ < end_ && *p_ >= 0x80) throw Decline{};
        return view(from, p_);
    }

    // ---- the XML declaration: version 1.0, UTF-8, standalone ----
    std::string_view pseudoAttribute(std::string_view expectedName) {
        const unsigned char* before = p_;
        skipSpace();
        if (p_ == before || !startsWith(expectedName)) {
            p_ = before;
            return {};
        }
        p_ += expectedName.size();
        skipSpace();
        expect("=");
        skipSpace();
        need(1);
        const unsigned char quote = *p_;
        if (quote != '"' && quote != '\'') throw Decline{};
        const unsigned char* from = ++p_;
        while (p_ < end_ && *p_ != quote) {
            if (*p_ < 0x20 || *p_ >= 0x80 || *p_ == '<' || *p_ == '&') throw Decline{};
            ++p_;
        }
        need(1);
        return view(from, p_++);
    }

    void declaration() {
        p_ += 5;
        if (pseudoAttribute("version") != "1.0") throw Decline{};
        const std::string_view encoding = pseudoAttribute("encoding");
        if (encoding.data() != nullptr) {
            if (encoding.size() != 5) throw Decline{};
            static constexpr char kUtf8[] = "utf-8";
            for (std::size_t k = 0; k < 5; ++k) {
                const char c = encoding[k];
                if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c) != kUtf8[k]) throw Decline{};
            }
        }
        const std::string_view standalone = pseudoAttribute("standalone");
        if (standalone.data() != nullptr && standalone != "yes" && standalone != "no") throw Decline{};
        skipSpace();
        expect("?>");
    }

    // ---- characters ----

    // One UTF-8 character from 0x80 on at p: well formed, no surrogate, no
    // U+FFFE or U+FFFF. Returns its length.
    std::size_t multiByte(const unsigned char* p) const {
        const auto cont = [&](std::size_t k) { return p + k < end_ && (p[k] & 0xC0) == 0x80; };
        const unsigned char b = *p;
        if (b >= 0xC2 && b <= 0xDF) {
            if (!cont(1)) throw Decline{};
            return 2;
        }
        if (b >= 0xE0 && b <= 0xEF) {
            if (!cont(1) || !cont(2)) throw Decline{};
            if (b == 0xE0 && p[1] < 0xA0) throw Decline{};                 // overlong
            if (b == 0xED && p[1] > 0x9F) throw Decline{};                 // a surrogate
            if (b == 0xEF && p[1] == 0xBF && p[2] >= 0xBE) throw Decline{}; // U+FFFE, U+FFFF
            return 3;
        }
        if (b >= 0xF0 && b <= 0xF4) {
            if (!cont(1) || !cont(2) || !cont(3)) throw Decline{};
            if (b == 0xF0 && p[1] < 0x90) throw Decline{};  // overlong
            if (b == 0xF4 && p[1] > 0x8F) throw Decline{};  // beyond U+10FFFF
            return 4;
        }
        throw Decline{};
    }

    static void appendUtf8(std::string& out, std::uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | cp >> 18);
            out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // A reference at p ('&'): one of the five predefined entities or a
    // character reference to a character XML allows. Appends what it stands
    // for and returns where it ends.
    const unsigned char* reference(const unsigned char* p, std::string& out) const {
        const auto is = [&](std::string_view s) {
            return static_cast<std::size_t>(end_ - p) >= s.size() && std::memcmp(p, s.data(), s.size()) == 0;
        };
        if (is("&lt;")) return out += '<', p + 4;
        if (is("&gt;")) return out += '>', p + 4;
        if (is("&amp;")) return out += '&', p + 5;
        if (is("&apos;")) return out += '\'', p + 6;
        if (is("&quot;")) return out += '"', p + 6;
        if (!is("&#")) throw Decline{};
        p += 2;
        const bool hex = p < end_ && *p == 'x';
        if (hex) ++p;
        std::uint32_t cp = 0;
        const unsigned char* digits = p;
        for (; p < end_ && *p != ';'; ++p) {
            unsigned d;
            const unsigned char c = *p;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else throw Decline{};
            cp = cp * (hex ? 16 : 10) + d;
            if (cp > 0x10FFFF) throw Decline{};
        }
        if (p == end_ || p == digits) throw Decline{};
        const bool allowed = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                             (cp >= 0xE000 && cp <= 0xFFFD) || cp >= 0x10000;
        if (!allowed) throw Decline{};
        appendUtf8(out, cp);
        return p + 1;
    }

    // The first byte from p on that the text scanner must look at (see kText), or the end.
    const unsigned char* skipPlain(const unsigned char* p) const {
#ifdef __SSE2__
        const __m128i space = _mm_set1_epi8(0x20), tab = _mm_set1_epi8('\t'), lf = _mm_set1_epi8('\n');
        const __m128i lt = _mm_set1_epi8('<'), amp = _mm_set1_epi8('&'), bracket = _mm_set1_epi8(']');
        while (end_ - p >= 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // Signed: bytes from 0x80 on count as below 0x20 too.
            const __m128i low = _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(x, tab), _mm_cmpeq_epi8(x, lf)),
                                                 _mm_cmplt_epi8(x, space));
            const __m128i marks = _mm_or_si128(_mm_cmpeq_epi8(x, lt), _mm_or_si128(_mm_cmpeq_epi8(x, amp),
                                                                                      _mm_cmpeq_epi8(x, bracket)));
            const int mask = _mm_movemask_epi8(_mm_or_si128(low, marks));
            if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
            p += 16;
        }
#endif
        while (p < end_ && kText[*p] == kPlain) ++p;
        return p;
    }

    // Past the line end at p: a CR, or a CR LF.
    const unsigned char* pastLineEnd(const unsigned char* p) const {
        return p + ((end_ - p >= 2 && p[1] == '\n') ? 2 : 1);
    }
    // The bytes [piece, p) onto scratch_, which the first copy of a value empties.
    void copyToScratch(const unsigned char* piece, const unsigned char* p, bool& copying) {
        if (!copying) {
            scratch_.clear();
            copying = true;
        }
        scratch_.append(reinterpret_cast<const char*>(piece), static_cast<std::size_t>(p - piece));
    }

    // Character data from p_ up to the next '<' (text) or "]]>" (a CDATA
    // section), with line ends normalised and, in text, references resolved.
    // The value is a view into the bytes unless something had to change; then
    // it is in scratch_.
    std::string_view characterData(bool cdata) {
        const unsigned char* from = p_;
        const unsigned char* piece = p_;  // the part not yet copied, when copying
        bool copying = false;
        const unsigned char* p = p_;
        for (;;) {
            p = skipPlain(p);
            if (p == end_) throw Decline{};
            const unsigned char c = *p;
            if (c == '<') {
                if (!cdata) break;
                ++p;
            } else if (c == ']') {
                if (end_ - p >= 3 && p[1] == ']' && p[2] == '>') {
                    if (!cdata) throw Decline{};  // "]]>" is not allowed in text
                    break;
                }
                ++p;
            } else if (c == '&') {
                if (cdata) {
                    ++p;
                    continue;
                }
                copyToScratch(piece, p, copying);
                p = piece = reference(p, scratch_);
            } else if (c == '\r') {
                copyToScratch(piece, p, copying);
                scratch_ += '\n';
                p = piece = pastLineEnd(p);
            } else if (c >= 0x80) {
                p += multiByte(p);
            } else {
                throw Decline{};  // a control character
            }
        }
        p_ = p;
        if (!copying) return view(from, p);
        copyToScratch(piece, p, copying);
        return scratch_;
    }

    // The body of a comment or an instruction up to `close` ("--" or "?>"),
    // with line ends normalised, into scratch_ when they had to be.
    std::string_view markupData(char close) {
        const unsigned char* from = p_;
        const unsigned char* piece = p_;
        bool copying = false;
        const unsigned char* p = p_;
        for (;;) {
            if (p == end_) throw Decline{};
            const unsigned char c = *p;
            if (c == static_cast<unsigned char>(close) && end_ - p >= 2 && p[1] == (close == '-' ? '-' : '>')) break;
            if (c >= 0x80) {
                p += multiByte(p);
            } else if (c == '\r') {
                copyToScratch(piece, p, copying);
                scratch_ += '\n';
                p = piece = pastLineEnd(p);
            } else if (c < 0x20 && c != '\t' && c != '\n') {
                throw Decline{};
            } else {
                ++p;
            }
        }
        p_ = p;
        if (!copying) return view(from, p);
        copyToScratch(piece, p, copying);
        return scratch_;
    }

    // ---- markup ----
    void comment() {
        const unsigned char* begin = p_;
        p_ += 4;
        const std::string_view text = markupData('-');
        // "--" may only close the comment.
        if (left() < 3 || p_[2] != '>') throw Decline{};
        p_ += 3;
        events_.comment(text, at(begin), at(p_));
    }

    void instruction() {
        const unsigned char* begin = p_;
        p_ += 2;
        const std::string_view target = name();
        // "xml" in any case is reserved (and a declaration here is misplaced).
        if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l')
            throw Decline{};
        std::string_view data;
        if (startsWith("?>")) {
            p_ += 2;
        } else {
            if (p_ == end_ || !isSpace(*p_)) throw Decline{};
            skipSpace();
            data = markupData('?');
            p_ += 2;
        }
        events_.processingInstruction(target, data, at(begin), at(p_));
    }

    void cdataSection() {
        const unsigned char* begin = p_;
        p_ += 9;  // "<![CDATA["
        events_.startCData(at(begin));
        const unsigned char* from = p_;
        const std::string_view text = characterData(true);
        if (!text.empty()) events_.characters(text, at(from));
        events_.endCData(at(p_), at(p_ + 3));
        p_ += 3;
    }

    // An attribute value from the quote at p_: references resolved, tab, LF
    // and CR each one space (CR LF one), '<' refused.
    void attributeValue(Pending& pending) {
        const unsigned char quote = *p_++;
        const unsigned char* from = p_;
        const unsigned char* piece = p_;
        bool copying = false;
        const unsigned char* p = p_;
        for (;;) {
            if (p == end_) throw Decline{};
            const unsigned char c = *p;
            if (c == quote) break;
            if (c >= 0x20 && c < 0x80 && c != '&' && c != '<') {
                ++p;
                continue;
            }
            if (c >= 0x80) {
                p += multiByte(p);
                continue;
            }
            if (c == '<') throw Decline{};
            if (!copying) {
                copying = true;
                pending.valueAt = values_.size();
            }
            values_.append(reinterpret_cast<const char*>(piece), static_cast<std::size_t>(p - piece));
            if (c == '&') {
                p = reference(p, values_);
            } else if (c == '\t' || c == '\n') {
                values_ += ' ';
                ++p;
            } else if (c == '\r') {
                values_ += ' ';
                p = pastLineEnd(p);
            } else {
                throw Decline{};
            }
            piece = p;
        }
        if (copying) {
            values_.append(reinterpret_cast<const char*>(piece), static_cast<std::size_t>(p - piece));
            pending.valueLength = values_.size() - pending.valueAt;
            pending.copied = true;
        } else {
            pending.value = view(from, p);
        }
        p_ = p + 1;
    }

    // A start tag at p_ ('<' and a name start); false when it closed itself.
    bool startTag() {
        const unsigned char* begin = p_++;
        const std::string_view element = name();
        pending_.clear();
        values_.clear();
        bool empty = false;
        for (;;) {
            need(1);
            unsigned char c = *p_;
            if (c == '>') {
                ++p_;
                break;
            }
            if (c == '/') {
                expect("/>");
                empty = true;
                break;
            }
            if (!isSpace(c)) throw Decline{};
            skipSpace();
            need(1);
            c = *p_;
            if (c == '>' || c == '/') continue;
            Pending attribute;
            attribute.name = name();
            skipSpace();
            expect("=");
            skipSpace();
            need(1);
            if (*p_ != '"' && *p_ != '\'') throw Decline{};
            attributeValue(attribute);
            pending_.push_back(attribute);
        }
        checkDistinct();
        attributes_.resize(pending_.size());
        for (std::size_t k = 0; k < pending_.size(); ++k) {
            const Pending& a = pending_[k];
            attributes_[k] = {a.name, a.copied ? std::string_view(values_).substr(a.valueAt, a.valueLength) : a.value};
        }
        events_.startElement(element, attributes_, at(begin));
        if (empty) {
            events_.endElement(at(p_), at(p_));
            return false;
        }
        open_.push_back(element);
        return true;
    }

    void checkDistinct() {
        const std::size_t n = pending_.size();
        if (n < 2) return;
        if (n <= 16) {
            for (std::size_t a = 1; a < n; ++a)
                for (std::size_t b = 0; b < a; ++b)
                    if (pending_[a].name == pending_[b].name) throw Decline{};
            return;
        }
        names_.resize(n);
        for (std::size_t k = 0; k < n; ++k) names_[k] = pending_[k].name;
        std::sort(names_.begin(), names_.end());
        if (std::adjacent_find(names_.begin(), names_.end()) != names_.end()) throw Decline{};
    }

    void endTag() {
        const unsigned char* begin = p_;
        p_ += 2;
        const std::string_view element = name();
        if (element != open_.back()) throw Decline{};
        skipSpace();
        expect(">");
        open_.pop_back();
        events_.endElement(at(begin), at(p_));
    }

    // The root element and everything in it.
    void content() {
        if (left() < 2 || !isNameStart(p_[1])) throw Decline{};
        if (!startTag()) return;
        while (!open_.empty()) {
            const unsigned char* from = p_;
            // Text of white space alone between two tags makes no node: passed over.
            while (p_ < end_ && isSpace(*p_)) ++p_;
            if (p_ == end_) throw Decline{};
            if (*p_ != '<') {
                p_ = from;
                const std::string_view text = characterData(false);
                events_.characters(text, at(from));
            }
            // p_ is at a '<'.
            need(2);
            const unsigned char next = p_[1];
            if (next == '/') {
                endTag();
            } else if (next == '!') {
                if (startsWith("<!--")) comment();
                else if (startsWith("<![CDATA[")) cdataSection();
                else throw Decline{};
            } else if (next == '?') {
                instruction();
            } else if (isNameStart(next)) {
                startTag();
            } else {
                throw Decline{};
            }
        }
    }

    const unsigned char* base_;
    const unsigned char* p_;
    const unsigned char* end_;
    XmlEvents& events_;
    std::vector<std::string_view> open_;  // names of the open elements, innermost last
    std::string scratch_;                  // character data that had to change
    std::string values_;                   // attribute values of the current tag that had to change
    std::vector<Pending> pending_;
    std::vector<XmlEventAttribute> attributes_;
    std::vector<std::string_view> names_;
};

} // namespace

bool readXmlFast(std::string_view bytes, XmlEvents& events) {
    try {
        Reader(bytes, events).read();
        return true;
    } catch (const Decline&) {
        return false;
    }
}

} // namespace kivora
