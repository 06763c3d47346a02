#include "documents/XmlTree.h"

#include "documents/XmlFastReader.h"

#include "base/Ascii.h"
#include "base/Utf8.h"

#include <algorithm>
#include <bit>
#include <cstring>
#ifndef XML_DTD
#define XML_DTD 1  // the Debian library is built with DTD support; expose its guards
#endif
#include <expat.h>
#include <memory>
#include <new>
#include <stdexcept>
#include <unordered_map>

namespace kivora {

namespace {

// windows-1252 code points for bytes 0x80..0x9F; the five undefined bytes map to
// the C1 control of the same number, as Windows itself does.
constexpr int kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int XMLCALL unknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
    const std::string n = upperAscii(name ? name : "");
    if (n != "WINDOWS-1252" && n != "CP1252" && n != "X-CP1252") return XML_STATUS_ERROR;
    for (int b = 0; b < 256; ++b) info->map[b] = b;
    for (int b = 0; b < 32; ++b) info->map[0x80 + b] = kCp1252High[b];
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

bool isXmlWhitespace(std::string_view text) {
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    return true;
}

// White space (space, tab, LF, CR) packed two bits a character.
class PackedBlanks {
public:
    bool empty() const { return count_ == 0; }
    void clear() {
        count_ = 0;
        bits_.clear();
    }
    void append(std::string_view blanks) {
        for (const char c : blanks) {
            const auto code = static_cast<std::uint8_t>(c == ' ' ? 0 : c == '\t' ? 1 : c == '\n' ? 2 : 3);
            if (count_ % 4 == 0) bits_.push_back(0);
            bits_.back() = static_cast<std::uint8_t>(bits_.back() | code << (2 * (count_ % 4)));
            ++count_;
        }
    }
    void unpackInto(std::vector<char>& out) {
        static constexpr char kChars[4] = {' ', '\t', '\n', '\r'};
        for (std::size_t k = 0; k < count_; ++k) out.push_back(kChars[(bits_[k / 4] >> (2 * (k % 4))) & 3]);
        clear();
    }

private:
    std::size_t count_ = 0;
    std::vector<std::uint8_t> bits_;
};

// How the parsed bytes encode a line break: one byte, or UTF-16 code units.
enum class CodeUnit { Byte, Utf16LE, Utf16BE };

CodeUnit codeUnitOf(std::string_view bytes) {
    if (bytes.size() < 2) return CodeUnit::Byte;
    const auto a = static_cast<unsigned char>(bytes[0]), b = static_cast<unsigned char>(bytes[1]);
    if ((a == 0xFE && b == 0xFF) || (a == 0 && b == '<')) return CodeUnit::Utf16BE;
    if ((a == 0xFF && b == 0xFE) || (a == '<' && b == 0)) return CodeUnit::Utf16LE;
    return CodeUnit::Byte;
}

// Line numbers in the parsed bytes, counted as the reader counts them: LF, CR LF
// and a lone CR end a line each, and a break belongs to the line it ends.
class LineCounter {
public:
    LineCounter(std::string_view bytes, CodeUnit unit)
        : bytes_(bytes), unit_(unit), nextLf_(find('\n', 0)), nextCr_(find('\r', 0)) {}

    // The 1-based line of the code unit at `offset`. The reader's events come
    // in document order, so the count goes on from the offset asked for last,
    // break by break (and back a little for what an entity reference held).
    std::uint32_t lineAt(std::uint64_t offset) {
        offset = std::min<std::uint64_t>(offset, bytes_.size());
        if (unit_ != CodeUnit::Byte) {
            if (offset >= at_) line_ += unitBreaks(at_, offset);
            else line_ -= unitBreaks(offset, at_);
        } else {
            if (offset < at_) {
                for (std::uint64_t k = offset; k < at_; ++k) line_ -= bytes_[k] == '\n' || loneCr(k);
                nextLf_ = find('\n', offset);
                nextCr_ = find('\r', offset);
            }
            for (; nextLf_ < offset; nextLf_ = find('\n', nextLf_ + 1)) ++line_;
            for (; nextCr_ < offset; nextCr_ = find('\r', nextCr_ + 1)) line_ += loneCr(nextCr_);
        }
        at_ = offset;
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(line_, UINT32_MAX));
    }
    // The line of the last code unit of [begin, end); of `begin` when that is empty.
    std::uint32_t lastLineOf(std::uint64_t begin, std::uint64_t end) {
        const std::uint64_t width = unit_ == CodeUnit::Byte ? 1 : 2;
        return lineAt(end >= begin + width ? end - width : begin);
    }

private:
    // The next byte c from `from` on, or the end.
    std::uint64_t find(char c, std::uint64_t from) const {
        if (unit_ != CodeUnit::Byte || from >= bytes_.size()) return bytes_.size();
        const void* at = std::memchr(bytes_.data() + from, c, bytes_.size() - from);
        return at ? static_cast<std::uint64_t>(static_cast<const char*>(at) - bytes_.data()) : bytes_.size();
    }
    bool loneCr(std::uint64_t k) const { return bytes_[k] == '\r' && (k + 1 == bytes_.size() || bytes_[k + 1] != '\n'); }

    unsigned unitAt(std::uint64_t k) const {
        const auto lo = static_cast<unsigned char>(bytes_[k]);
        const auto hi = static_cast<unsigned char>(bytes_[k + 1]);
        return unit_ == CodeUnit::Utf16LE ? lo | hi << 8 : lo << 8 | hi;
    }
    // UTF-16: the breaks that end in [from, to).
    std::uint64_t unitBreaks(std::uint64_t from, std::uint64_t to) const {
        std::uint64_t count = 0;
        for (std::uint64_t k = from; k + 1 < to; k += 2) {
            const unsigned u = unitAt(k);
            if (u == '\n' || (u == '\r' && (k + 3 >= bytes_.size() || unitAt(k + 2) != '\n'))) ++count;
        }
        return count;
    }

    std::string_view bytes_;
    CodeUnit unit_;
    std::uint64_t at_ = 0;
    std::uint64_t line_ = 1;
    std::uint64_t nextLf_, nextCr_;  // the next LF and CR from at_ on (one byte: the end)
};

constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

// Hashes std::string keys and looks them up by std::string_view alike (FNV-1a:
// prefixes are a few bytes).
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        std::uint64_t h = 14695981039346656037ULL;
        for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        return static_cast<std::size_t>(h);
    }
};

// The prefix of a qualified name ("cbc" of "cbc:ID"); empty when it has none.
std::string_view prefixOf(std::string_view name) {
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

} // namespace

// Builds the tree from either reader's events (expat's, through the callbacks
// below, or the fast reader's), each with where it stands in the bytes.
class XmlTreeBuilder final : public XmlEvents {
    // What the node being added keeps until its caption is finished.
    struct Detail {
        std::int32_t index = 0;
        XmlNodeKind kind = XmlNodeKind::Element;
        std::uint32_t namespaceIndex = 0;  // into namespaces_; 0 is no namespace
        std::uint32_t attributeBegin = 0;  // into attributes_
        std::uint32_t attributeCount = 0;
        XmlSpan span;
    };

public:
    XmlTreeBuilder(XmlTree& tree, std::string_view bytes) : tree_(tree), bytes_(bytes), lines_(bytes, codeUnitOf(bytes)) {
        tree_.namespaces_.emplace_back();
    }

    // The attributes are the ones written in the start tag, in document order.
    void startElement(std::string_view qualified, std::span<const XmlEventAttribute> atts,
                      std::uint64_t at) override {
        flushText(at);
        addNode(XmlNodeKind::Element);
        Detail& detail = draft_;
        detail.span.begin = clamp(at);
        detail.span.firstLine = lines_.lineAt(detail.span.begin);

        const std::size_t count = atts.size();
        if (attributeRefs_.size() + count > UINT32_MAX) throw std::runtime_error("The document has too many nodes.");
        detail.attributeBegin = static_cast<std::uint32_t>(attributeRefs_.size());
        detail.attributeCount = static_cast<std::uint32_t>(count);
        declaredMarks_.push_back(declared_.size());
        for (const XmlEventAttribute& a : atts) declare(a.name, a.value);
        detail.namespaceIndex = resolve(prefixOf(qualified));

        // The caption: the name, then ' name="value"' for each attribute in
        // caption order; the attributes themselves stay in document order and
        // point into it.
        const std::uint64_t begin = captionBegin();
        appendCaption(qualified);
        attributeRefs_.resize(attributeRefs_.size() + count);
        if (count > 0) {
            order_.resize(count);
            for (std::size_t k = 0; k < count; ++k) order_[k] = k;
            if (count > 1) sortAttributes(atts);
            for (std::size_t k : order_) {
                const std::string_view n = atts[k].name, v = atts[k].value;
                appendCaption(" ");
                const std::uint64_t nameAt = tree_.captions_.size();
                appendCaption(n);
                appendCaption("=\"");
                appendCaption(v);
                appendCaption("\"");
                // Offsets for now, as the buffer may still move; fixAttributes makes them views.
                attributeRefs_[detail.attributeBegin + k] = {nameAt, static_cast<std::uint32_t>(n.size()),
                                                              static_cast<std::uint32_t>(v.size())};
            }
        }
        finishCaption(detail, begin);
        open_.push_back(detail.index);
    }

    // The attributes, as views into the finished caption buffer.
    void fixAttributes() {
        const char* base = tree_.captions_.data();
        tree_.attributes_.reserve(attributeRefs_.size());
        for (const AttributeRef& r : attributeRefs_)
            tree_.attributes_.push_back({std::string_view(base + r.nameAt, r.nameLength),
                                         std::string_view(base + r.nameAt + r.nameLength + 2, r.valueLength)});
        tree_.attributeStarts_.push_back(static_cast<std::uint32_t>(attributeRefs_.size()));
        std::vector<AttributeRef>().swap(attributeRefs_);
    }

    // An end tag [begin, end); for an empty-element tag both are where it ends.
    void endElement(std::uint64_t begin, std::uint64_t end) override {
        flushText(begin);
        if (!open_.empty()) {
            XmlSpan span = tree_.span(open_.back());
            span.end = std::max(clamp(end), span.begin);
            span.lastLine = lines_.lastLineOf(span.begin, span.end);
            storeEnd(open_.back(), span);
            forgetDeclarations();
            open_.pop_back();
        }
        if (open_.empty()) rootClosed_ = true;
    }

    void characters(std::string_view chunk, std::uint64_t begin) override {
        if (!inside()) return;
        if (inCData_) {
            cdata_.append(chunk);
            return;
        }
        // The text runs up to the event that ends it (see flushText).
        if (!textOpen_) {
            if (blanks_.empty()) textSpan_.begin = clamp(begin);
            // Text that is only white space so far makes no node unless more
            // follows: it waits packed four characters a byte, so that megabytes
            // of blank lines cost little.
            if (isXmlWhitespace(chunk)) {
                blanks_.append(chunk);
                return;
            }
            // A text node after all: its caption is written straight into the
            // tree's buffer as the text comes, never held twice.
            textOpen_ = true;
            textCaption_ = captionBegin();
            appendCaption(kTextName);
            appendCaption(" ");
            blanks_.unpackInto(tree_.captions_);
        }
        appendCaption(chunk);
    }

    void comment(std::string_view text, std::uint64_t begin, std::uint64_t end) override {
        if (!inside()) return;
        flushText(begin);
        addLeaf(XmlNodeKind::Comment, "#comment", text, spanOf(begin, end));
    }

    void processingInstruction(std::string_view target, std::string_view data, std::uint64_t begin,
                               std::uint64_t end) override {
        if (!inside()) return;
        flushText(begin);
        addLeaf(XmlNodeKind::ProcessingInstruction, target, data, spanOf(begin, end));
    }

    void startCData(std::uint64_t begin) override {
        if (!inside()) return;
        flushText(begin);
        inCData_ = true;
        cdata_.clear();
        cdataSpan_.begin = clamp(begin);
        cdataSpan_.firstLine = lines_.lineAt(cdataSpan_.begin);
    }

    void endCData(std::uint64_t, std::uint64_t end) override {
        if (!inside()) return;
        inCData_ = false;
        cdataSpan_.end = std::max(clamp(end), cdataSpan_.begin);
        cdataSpan_.lastLine = lines_.lastLineOf(cdataSpan_.begin, cdataSpan_.end);
        addLeaf(XmlNodeKind::CData, "#cdata-section", cdata_, cdataSpan_);
        cdata_.clear();
    }

private:
    bool inside() const { return !open_.empty(); }

    // ---- where the reader stands ----
    std::uint64_t clamp(std::uint64_t at) const { return std::min<std::uint64_t>(at, bytes_.size()); }
    XmlSpan spanOf(std::uint64_t begin, std::uint64_t end) {
        XmlSpan span;
        span.begin = clamp(begin);
        span.end = std::max(clamp(end), span.begin);
        span.firstLine = lines_.lineAt(span.begin);
        span.lastLine = lines_.lastLineOf(span.begin, span.end);
        return span;
    }

    // ---- namespace declarations in scope ----
    std::uint32_t intern(std::string_view uri) {
        if (uri.empty()) return 0;
        const auto [it, added] = namespaceIndex_.try_emplace(std::string(uri), 0);
        if (added) {
            it->second = static_cast<std::uint32_t>(tree_.namespaces_.size());
            tree_.namespaces_.emplace_back(uri);
        }
        return it->second;
    }

    void declare(std::string_view name, std::string_view value) {
        if (name.substr(0, 5) != "xmlns") return;
        if (name.size() > 5 && name[5] != ':') return;
        name.remove_prefix(std::min<std::size_t>(name.size(), 6));  // "" is the default namespace
        std::string prefix(name);
        bindings_[prefix].push_back(intern(value));
        declared_.push_back(std::move(prefix));
    }

    void forgetDeclarations() {
        const std::size_t mark = declaredMarks_.back();
        declaredMarks_.pop_back();
        while (declared_.size() > mark) {
            bindings_.find(declared_.back())->second.pop_back();
            declared_.pop_back();
        }
    }

    std::uint32_t resolve(std::string_view prefix) {
        const auto it = bindings_.find(prefix);
        if (it != bindings_.end() && !it->second.empty()) return it->second.back();
        return prefix == "xml" ? intern(kXmlNamespace) : 0;
    }

    // ---- nodes ----
    // `at`: where the event after the text starts, which is where the text ends.
    void flushText(std::uint64_t at) {
        blanks_.clear();
        if (!textOpen_) return;
        textOpen_ = false;
        textSpan_.end = std::max(clamp(at), textSpan_.begin);
        textSpan_.firstLine = lines_.lineAt(textSpan_.begin);
        textSpan_.lastLine = lines_.lastLineOf(textSpan_.begin, textSpan_.end);
        const std::int32_t index = addNode(XmlNodeKind::Text);
        Detail& detail = draft_;
        detail.span = textSpan_;
        // The caption ends where the value's trailing bytes 0..32 begin; they are
        // kept aside for the node's value, as addLeaf does.
        std::vector<char>& c = tree_.captions_;
        const std::size_t valueAt = textCaption_ + kTextName.size() + 1;
        std::size_t end = c.size();
        while (end > valueAt && static_cast<unsigned char>(c[end - 1]) <= 32) --end;
        if (end < c.size()) tree_.trimmedTails_.emplace_back(index, std::string(c.data() + end, c.size() - end));
        c.resize(end == valueAt ? valueAt - 1 : end);
        finishCaption(detail, textCaption_);
    }

    void addLeaf(XmlNodeKind kind, std::string_view name, std::string_view value, const XmlSpan& span) {
        const std::int32_t index = addNode(kind);
        Detail& detail = draft_;
        detail.span = span;
        // The name never starts with white space, so trimming the whole caption only
        // cuts the value's tail.
        std::size_t end = value.size();
        while (end > 0 && static_cast<unsigned char>(value[end - 1]) <= 32) --end;
        if (end < value.size()) tree_.trimmedTails_.emplace_back(index, value.substr(end));
        const std::uint64_t begin = captionBegin();
        appendCaption(name);
        if (end > 0) {
            appendCaption(" ");
            appendCaption(value.substr(0, end));
        }
        finishCaption(detail, begin);
    }

    // ---- captions, one after the other in the tree's buffer ----
    std::uint64_t captionBegin() const { return tree_.captions_.size(); }
    void appendCaption(std::string_view text) { tree_.captions_.insert(tree_.captions_.end(), text.begin(), text.end()); }
    // The node's caption is done: the node goes into the tree's columns.
    void finishCaption(const Detail& detail, std::uint64_t begin) {
        const std::uint64_t length = tree_.captions_.size() - begin;
        if (length > UINT32_MAX) throw std::runtime_error("The document has a value too long to show.");
        // A caption's end is the next one's start: nothing may come between them.
        if (begin != captionsEnd_) throw std::logic_error("A caption was not written right after the one before.");
        captionsEnd_ = tree_.captions_.size();
        XmlTree& t = tree_;
        const auto i = static_cast<std::size_t>(detail.index);
        t.captionStarts_.push(begin);
        t.spanBegins_.push(detail.span.begin);
        t.firstLines_.push(detail.span.firstLine);
        if (detail.kind == XmlNodeKind::Element) {
            // Its end comes when it closes (storeEnd).
            t.spanLengths_.push(0);
            t.lineCounts_.push(0);
            if (detail.namespaceIndex < XmlTree::kNamespaceElsewhere) {
                t.kinds_[i] = static_cast<std::uint8_t>(detail.namespaceIndex);
            } else {
                t.kinds_[i] = XmlTree::kNamespaceElsewhere;
                t.wideNamespaces_.emplace_back(detail.index, detail.namespaceIndex);
            }
            if (detail.attributeCount > 0) {
                const auto word = static_cast<std::size_t>(detail.index) / 64;
                if (t.attributedBits_.size() <= word) t.attributedBits_.resize(word + 1, 0);
                t.attributedBits_[word] |= std::uint64_t{1} << (detail.index % 64);
                t.attributeStarts_.push_back(detail.attributeBegin);
            }
        } else {
            // Both differences are taken and added back in the fields' own widths,
            // so they give back exactly what was stored.
            t.spanLengths_.push(detail.span.end - detail.span.begin);
            t.lineCounts_.push(static_cast<std::uint32_t>(detail.span.lastLine - detail.span.firstLine));
        }
    }
    void storeEnd(std::int32_t element, const XmlSpan& span) {
        const auto i = static_cast<std::size_t>(element);
        tree_.spanLengths_.set(i, span.end - span.begin);
        tree_.lineCounts_.set(i, static_cast<std::uint32_t>(span.lastLine - span.firstLine));
    }

    // Caption order of attributes: shorter names first (in UTF-16 code units),
    // then by UTF-16 code units. Names in ASCII compare as their bytes.
    void sortAttributes(std::span<const XmlEventAttribute> atts) {
        const std::size_t count = atts.size();
        bool ascii = true;
        for (std::size_t k = 0; k < count && ascii; ++k)
            for (const char c : atts[k].name) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        if (ascii) {
            std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
                const std::string_view x = atts[a].name, y = atts[b].name;
                return x.size() != y.size() ? x.size() < y.size() : x < y;
            });
            return;
        }
        std::vector<std::u16string> keys(count);
        for (std::size_t k = 0; k < count; ++k) keys[k] = utf8ToUtf16Units(atts[k].name);
        std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
            if (keys[a].size() != keys[b].size()) return keys[a].size() < keys[b].size();
            return keys[a] < keys[b];
        });
    }

    // Starts node `index`: its place goes into the tree now, the rest of it
    // (draft_) when its caption is finished.
    std::int32_t addNode(XmlNodeKind kind) {
        XmlTree& t = tree_;
        if (t.kinds_.size() >= static_cast<std::size_t>(INT32_MAX - 1))
            throw std::runtime_error("The document has too many nodes.");
        const auto index = static_cast<std::int32_t>(t.kinds_.size());
        if (open_.empty() && (rootClosed_ || !t.kinds_.empty()))
            throw std::runtime_error("The document has more than one root element.");
        draft_ = Detail();
        draft_.index = index;
        draft_.kind = kind;
        t.kinds_.push_back(static_cast<std::uint8_t>(XmlTree::kNamespaceElsewhere + static_cast<std::uint8_t>(kind)));
        t.parents_.push(open_.empty() ? 0 : static_cast<std::uint64_t>(open_.back()) + 1);
        t.depths_.push(open_.size());
        // The last node added one level deeper than the parent is this node's
        // previous sibling (a new node forgets the level of its children).
        const std::size_t depth = open_.size();
        if (lastAtDepth_.size() < depth + 2) lastAtDepth_.resize(depth + 2, -1);
        if (const std::int32_t previous = lastAtDepth_[depth]; previous >= 0)
            t.siblingGaps_.set(static_cast<std::size_t>(previous), static_cast<std::uint64_t>(index - previous));
        lastAtDepth_[depth] = index;
        lastAtDepth_[depth + 1] = -1;
        t.siblingGaps_.push(0);
        return index;
    }

    XmlTree& tree_;
    std::string_view bytes_;  // what the reader parses
    LineCounter lines_;
    std::vector<std::int32_t> open_;       // the open elements, innermost last
    Detail draft_;  // the node being added
    std::vector<std::int32_t> lastAtDepth_;  // the last node added at each depth, while its parent is open
    std::uint64_t captionsEnd_ = 0;  // where the last finished caption ends
    static constexpr std::string_view kTextName = "#text";
    bool textOpen_ = false;         // a text node's caption is being written
    std::uint64_t textCaption_ = 0; // where it starts in the captions
    PackedBlanks blanks_;  // the text's white space while it has nothing else
    XmlSpan textSpan_;
    std::string cdata_;
    XmlSpan cdataSpan_;
    bool inCData_ = false;
    bool rootClosed_ = false;
    // Each prefix's bindings, innermost last ("" is the default namespace); the
    // prefixes declared by the open elements in order, and where each element's start.
    std::unordered_map<std::string, std::vector<std::uint32_t>, TextHash, std::equal_to<>> bindings_;
    std::vector<std::string> declared_;
    std::vector<std::size_t> declaredMarks_;
    std::unordered_map<std::string, std::uint32_t> namespaceIndex_;
    std::vector<std::size_t> order_;  // an element's attributes in caption order
    struct AttributeRef {
        std::uint64_t nameAt;  // the value starts after the name and '="'
        std::uint32_t nameLength, valueLength;
    };
    std::vector<AttributeRef> attributeRefs_;  // where each attribute went in the captions
};

namespace {

struct ParserContext {
    XmlTreeBuilder* builder;
    XML_Parser parser;
    std::string error;  // an exception caught inside a callback
    std::vector<XmlEventAttribute> attributes;  // the current start tag's
};

template <class F>
void guarded(void* data, F f) {
    auto* ctx = static_cast<ParserContext*>(data);
    if (!ctx->error.empty()) return;
    try {
        f(*ctx->builder, *ctx);
    } catch (const std::exception& e) {
        ctx->error = e.what();
        XML_StopParser(ctx->parser, XML_FALSE);
    }
}

// Where expat's current event starts and ends in the bytes.
std::uint64_t eventBegin(XML_Parser parser) {
    const XML_Index at = XML_GetCurrentByteIndex(parser);
    return at < 0 ? 0 : static_cast<std::uint64_t>(at);
}
std::uint64_t eventEnd(XML_Parser parser) {
    return eventBegin(parser) + static_cast<std::uint64_t>(std::max(XML_GetCurrentByteCount(parser), 0));
}

void XMLCALL onStart(void* d, const XML_Char* name, const XML_Char** atts) {
    guarded(d, [&](XmlTreeBuilder& b, ParserContext& ctx) {
        // Only the attributes written in the start tag: defaults a DTD adds to
        // every element are not the document's text, and a long default on
        // millions of empty elements would otherwise cost gigabytes.
        const int specified = XML_GetSpecifiedAttributeCount(ctx.parser);
        const std::size_t count = specified > 0 ? static_cast<std::size_t>(specified) / 2 : 0;
        ctx.attributes.resize(count);
        for (std::size_t k = 0; k < count; ++k) ctx.attributes[k] = {atts[2 * k], atts[2 * k + 1]};
        b.startElement(name, ctx.attributes, eventBegin(ctx.parser));
    });
}
void XMLCALL onEnd(void* d, const XML_Char*) {
    guarded(d, [&](XmlTreeBuilder& b, ParserContext& ctx) { b.endElement(eventBegin(ctx.parser), eventEnd(ctx.parser)); });
}
void XMLCALL onChars(void* d, const XML_Char* s, int len) {
    guarded(d, [&](XmlTreeBuilder& b, ParserContext& ctx) {
        b.characters(std::string_view(s, static_cast<std::size_t>(len)), eventBegin(ctx.parser));
    });
}
void XMLCALL onComment(void* d, const XML_Char* data) {
    guarded(d, [&](XmlTreeBuilder& b, ParserContext& ctx) {
        b.comment(data, eventBegin(ctx.parser), eventEnd(ctx.parser));
    });
}
void XMLCALL onPI(void* d, const XML_Char* target, const XML_Char* data) {
    guarded(d, [&](XmlTreeBuilder& b, ParserContext& ctx) {
        b.processingInstruction(target, data, eventBegin(ctx.parser), eventEnd(ctx.parser));
    });
}
void XMLCALL onStartCData(void* d) {
    guarded(d, [&](XmlTreeBuilder& b, ParserContext& ctx) { b.startCData(eventBegin(ctx.parser)); });
}
void XMLCALL onEndCData(void* d) {
    guarded(d, [&](XmlTreeBuilder& b, ParserContext& ctx) {
        b.endCData(eventBegin(ctx.parser), eventEnd(ctx.parser));
    });
}
// External entities (and the external DTD subset) are never fetched or read.
int XMLCALL onExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
    return XML_STATUS_OK;
}

struct ParserDeleter {
    void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};

} // namespace

void XmlTree::finish() {
    captionStarts_.push(captions_.size());
    for (auto* column : {&parents_, &depths_, &captionStarts_, &spanBegins_, &firstLines_}) column->finish();
    spanLengths_.finish();
    lineCounts_.finish();
    siblingGaps_.finish();
    attributedBits_.resize(kinds_.size() / 64 + 1, 0);
    attributedBefore_.resize(attributedBits_.size());
    std::uint32_t attributedSoFar = 0;
    for (std::size_t w = 0; w < attributedBits_.size(); ++w) {
        attributedBefore_[w] = attributedSoFar;
        attributedSoFar += static_cast<std::uint32_t>(std::popcount(attributedBits_[w]));
    }

    // Children grouped by parent. Each node's count of children is kept for a
    // moment in the index itself (node i's at [i - 1], the root's aside), as it
    // has one slot for every node but the root.
    const std::size_t n = size();
    childIndex_.assign(n == 0 ? 0 : n - 1, 0);
    std::int32_t rootCount = 0;
    for (std::size_t i = 1; i < n; ++i) {
        const std::uint64_t p = parents_[i] - 1;
        ++(p == 0 ? rootCount : childIndex_[p - 1]);
    }
    childStarts_.reserve(n + 1);
    std::int32_t start = 0;
    for (std::size_t i = 0; i <= n; ++i) {
        childStarts_.push(static_cast<std::uint64_t>(start));
        start += i == 0 ? rootCount : i < n ? childIndex_[i - 1] : 0;
    }
    childStarts_.finish();
    // Then each node goes after its parent's children placed before it; the
    // parents still open in the preorder are a stack of (node, next slot).
    std::vector<std::pair<std::size_t, std::size_t>> open;
    if (n > 0) open.emplace_back(0, 0);
    for (std::size_t i = 1; i < n; ++i) {
        const std::uint64_t p = parents_[i] - 1;
        while (open.back().first != p) open.pop_back();
        childIndex_[open.back().second++] = static_cast<std::int32_t>(i);
        open.emplace_back(i, static_cast<std::size_t>(childStarts_[i]));
    }
}

XmlNode XmlTree::node(std::size_t i) const {
    const auto k = static_cast<std::int32_t>(i);
    XmlNode n;
    n.parent = parent(k);
    n.firstChild = firstChild(k);
    n.nextSibling = nextSibling(k);
    n.depth = depth(k);
    n.row = row(k);
    n.childCount = childCount(k);
    n.kind = kind(k);
    return n;
}

std::int32_t XmlTree::row(std::int32_t i) const {
    const std::int32_t p = parent(i);
    if (p < 0) return 0;
    const auto first = childIndex_.begin() + static_cast<std::ptrdiff_t>(childStarts_[index(p)]);
    // At most i - p - 1 siblings come before i, exactly that many when they are
    // all leaves (as in a long list of empty elements).
    const std::int32_t most = std::min(i - p - 1, childCount(p) - 1);
    if (first[most] == i) return most;
    return static_cast<std::int32_t>(std::lower_bound(first, first + most, i) - first);
}

namespace {

// The settings every reading of a document shares, the tree's and the check
// before saving alike: the encodings we know, external entities and DTDs never
// read, entity expansion refused early. Once 64 KiB have come out of the
// reader, entities may add at most half of what was read. Invoices declare no
// entities of their own (references such as &amp; and &#233; are not
// expansions), so this only stops documents that grow themselves, before they
// cost more memory than a document of their size.
void configureReader(XML_Parser parser) {
    XML_SetUnknownEncodingHandler(parser, unknownEncoding, nullptr);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetExternalEntityRefHandler(parser, onExternalEntity);
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser, 1.5f);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(parser, 64u << 10);
}

// Feeds the whole document; false when the reader stopped at an error (or a
// callback left one in `callbackError`).
//
// One call for the whole document (up to 1 GiB a call). Fed in 64 KiB pieces
// the reader would keep a small buffer instead of a copy of the document, but
// it then works out the line and column of every piece it finishes, which
// costs more (about 13 % more instructions on a 17 MB invoice) than the copy.
bool readWhole(XML_Parser parser, std::string_view bytes, const std::string* callbackError) {
    constexpr std::size_t kChunk = 1u << 30;
    std::size_t offset = 0;
    do {
        const std::size_t len = std::min(kChunk, bytes.size() - offset);
        const bool last = offset + len == bytes.size();
        const XML_Status status =
            XML_Parse(parser, bytes.data() + offset, static_cast<int>(len), last ? XML_TRUE : XML_FALSE);
        if (status != XML_STATUS_OK || (callbackError && !callbackError->empty())) return false;
        offset += len;
    } while (offset < bytes.size());
    return true;
}

} // namespace

void XmlTree::reserveFor(std::string_view bytes) {
    // Every node but a text node starts with a '<', and on real documents text
    // nodes are fewer than the tags around them; so the count of '<' is a close
    // estimate that rarely falls short. Captions are shorter than the bytes
    // unless references expand; room only reserved is never touched.
    const std::size_t estimate = countByte(bytes, '<') + 2;
    kinds_.reserve(estimate);
    for (auto* column : {&parents_, &depths_, &captionStarts_, &spanBegins_, &firstLines_}) column->reserve(estimate + 1);
    spanLengths_.reserve(estimate);
    lineCounts_.reserve(estimate);
    siblingGaps_.reserve(estimate);
    // Captions take about the document's size, and entities may add up to half
    // of it (see configureReader). Room that is reserved but never written costs no memory,
    // so the buffer never moves and is never held twice while it grows.
    captions_.reserve(bytes.size() + bytes.size() / 2 + 64);
}

namespace {

// The fast reader takes documents expat reads in one call (see readWhole).
constexpr std::size_t kFastReaderLimit = 1u << 30;

// The fast reader's events, checked and dropped: findXmlProblem's.
class IgnoredEvents final : public XmlEvents {
public:
    void startElement(std::string_view, std::span<const XmlEventAttribute>, std::uint64_t) override {}
    void endElement(std::uint64_t, std::uint64_t) override {}
    void characters(std::string_view, std::uint64_t) override {}
    void comment(std::string_view, std::uint64_t, std::uint64_t) override {}
    void processingInstruction(std::string_view, std::string_view, std::uint64_t, std::uint64_t) override {}
    void startCData(std::uint64_t) override {}
    void endCData(std::uint64_t, std::uint64_t) override {}
};

} // namespace

namespace detail {

std::optional<XmlTree> parseFast(std::string_view bytes) {
    if (bytes.size() > kFastReaderLimit) return std::nullopt;
    try {
        XmlTree tree;
        tree.reserveFor(bytes);
        XmlTreeBuilder builder(tree, bytes);
        if (!readXmlFast(bytes, builder)) return std::nullopt;
        builder.fixAttributes();
        tree.finish();
        return tree;
    } catch (const std::exception&) {
        // A limit of the tree (or of memory): expat reads the document again and
        // reports it as it always has.
        return std::nullopt;
    }
}

XmlTree parseWithExpat(std::string_view bytes) {
    XmlTree tree;
    tree.reserveFor(bytes);
    XmlTreeBuilder builder(tree, bytes);
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate(nullptr));
    if (!parser) throw std::runtime_error("Out of memory while parsing the document.");
    ParserContext ctx{&builder, parser.get(), {}, {}};
    XML_SetUserData(parser.get(), &ctx);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser.get(), onChars);
    XML_SetCommentHandler(parser.get(), onComment);
    XML_SetProcessingInstructionHandler(parser.get(), onPI);
    XML_SetCdataSectionHandler(parser.get(), onStartCData, onEndCData);
    configureReader(parser.get());
    const bool read = readWhole(parser.get(), bytes, &ctx.error);
    if (!ctx.error.empty()) throw std::runtime_error(ctx.error);
    if (!read) {
        const XML_Error code = XML_GetErrorCode(parser.get());
        throw std::runtime_error("XML error: " + std::string(XML_ErrorString(code)) + " at line " +
                                 std::to_string(XML_GetCurrentLineNumber(parser.get())) + ", column " +
                                 std::to_string(XML_GetCurrentColumnNumber(parser.get()) + 1));
    }
    parser.reset();  // the reader's copy of the document is not needed any more
    builder.fixAttributes();
    tree.finish();
    return tree;
}

} // namespace detail

// Most invoices are read by the fast reader; whatever it declines (and every
// error, with its message and place) is expat's.
XmlTree XmlTree::parse(std::string_view bytes) {
    if (std::optional<XmlTree> tree = detail::parseFast(bytes)) return std::move(*tree);
    return detail::parseWithExpat(bytes);
}

std::optional<XmlProblem> findXmlProblem(std::string_view bytes) {
    if (bytes.size() <= kFastReaderLimit) {
        IgnoredEvents ignored;
        try {
            if (readXmlFast(bytes, ignored)) return std::nullopt;
        } catch (const std::bad_alloc&) {
            // expat says what it makes of the document
        }
    }
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate(nullptr));
    if (!parser) throw std::runtime_error("Out of memory while parsing the document.");
    configureReader(parser.get());
    if (!readWhole(parser.get(), bytes, nullptr))
        return XmlProblem{XML_GetCurrentLineNumber(parser.get()), XML_GetCurrentColumnNumber(parser.get()) + 1,
                          XML_ErrorString(XML_GetErrorCode(parser.get()))};
    return std::nullopt;
}

namespace {

// Captions are stored one after the other in node order, so the node holding
// a byte of the block is the last one that starts at or before it.
template <class Starts>
std::int32_t nodeAtByte(const Starts& starts, std::size_t count, std::uint64_t at) {
    std::size_t lo = 0, hi = count;  // the answer is below hi; starts[lo] <= at
    while (hi - lo > 1) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (starts[mid] <= at) lo = mid;
        else hi = mid;
    }
    return static_cast<std::int32_t>(lo);
}

} // namespace

std::int32_t XmlTree::findCaptionContaining(std::string_view part, std::int32_t from) const {
    if (from < 0) from = 0;
    if (static_cast<std::size_t>(from) >= size()) return -1;
    if (part.empty()) return from;
    const char* block = captions_.data();
    std::uint64_t at = captionStarts_[index(from)];
    while (at < captions_.size()) {
        const void* hit = memmem(block + at, captions_.size() - at, part.data(), part.size());
        if (!hit) return -1;
        const auto offset = static_cast<std::uint64_t>(static_cast<const char*>(hit) - block);
        const std::int32_t i = nodeAtByte(captionStarts_, size(), offset);
        // A hit across the end of a caption belongs to no node.
        if (offset + part.size() <= captionStarts_[index(i) + 1]) return i;
        at = offset + 1;
    }
    return -1;
}

std::int32_t XmlTree::findCaptionEqualTo(std::string_view whole, std::int32_t from) const {
    if (from < 0) from = 0;
    if (whole.empty()) return -1;  // no caption is empty
    for (std::int32_t i = findCaptionContaining(whole, from); i >= 0; i = findCaptionContaining(whole, i + 1)) {
        if (caption(i) == whole) return i;
    }
    return -1;
}

std::size_t XmlTree::heapBytes() const {
    std::size_t bytes = kinds_.capacity() + captions_.capacity() + attributes_.capacity() * sizeof(XmlAttribute) +
                        childIndex_.capacity() * sizeof(std::int32_t) +
                        wideNamespaces_.capacity() * sizeof(wideNamespaces_[0]) +
                        attributedBits_.capacity() * sizeof(std::uint64_t) +
                        attributedBefore_.capacity() * sizeof(std::uint32_t) +
                        attributeStarts_.capacity() * sizeof(std::uint32_t);
    for (const auto* column : {&parents_, &depths_, &captionStarts_, &spanBegins_, &firstLines_, &childStarts_})
        bytes += column->heapBytes();
    bytes += spanLengths_.heapBytes() + lineCounts_.heapBytes() + siblingGaps_.heapBytes();
    for (const std::string& n : namespaces_) bytes += sizeof n + n.capacity();
    for (const auto& t : trimmedTails_) bytes += sizeof t + t.second.capacity();
    return bytes;
}

bool XmlTree::hasAttributes(std::int32_t i) const {
    const std::size_t word = index(i) / 64;
    return word < attributedBits_.size() && (attributedBits_[word] >> (index(i) % 64) & 1) != 0;
}

std::size_t XmlTree::nameLength(std::int32_t i) const {
    const std::string_view c = caption(i);
    // An element without attributes is its name alone.
    if (kind(i) == XmlNodeKind::Element && !hasAttributes(i)) return c.size();
    return std::min(c.find(' '), c.size());
}

std::string_view XmlTree::name(std::int32_t i) const {
    if (kind(i) != XmlNodeKind::Element) return {};
    return caption(i).substr(0, nameLength(i));
}

std::string_view XmlTree::localName(std::int32_t i) const {
    const std::string_view qualified = name(i);
    const auto colon = qualified.find(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

std::string_view XmlTree::namespaceUri(std::int32_t i) const {
    if (kind(i) != XmlNodeKind::Element) return {};
    const std::uint8_t code = kinds_[index(i)];
    if (code < kNamespaceElsewhere) return namespaces_[code];
    const auto it = std::lower_bound(wideNamespaces_.begin(), wideNamespaces_.end(), i,
                                     [](const auto& entry, std::int32_t node) { return entry.first < node; });
    return namespaces_[it->second];
}

std::span<const XmlAttribute> XmlTree::attributes(std::int32_t i) const {
    if (!hasAttributes(i)) return {};
    const std::size_t word = index(i) / 64;
    const std::uint64_t below = attributedBits_[word] & ((std::uint64_t{1} << (index(i) % 64)) - 1);
    const std::size_t k = attributedBefore_[word] + static_cast<std::size_t>(std::popcount(below));
    return std::span<const XmlAttribute>(attributes_).subspan(attributeStarts_[k], attributeStarts_[k + 1] - attributeStarts_[k]);
}

std::optional<std::string_view> XmlTree::attribute(std::int32_t i, std::string_view name) const {
    for (const XmlAttribute& a : attributes(i))
        if (a.name == name) return std::string_view(a.value);
    return std::nullopt;
}

std::string XmlTree::leafValue(std::int32_t i) const {
    const std::string_view c = caption(i);
    std::string value(c.substr(std::min<std::size_t>(c.size(), nameLength(i) + 1)));
    const auto tail = std::lower_bound(trimmedTails_.begin(), trimmedTails_.end(), i,
                                       [](const auto& entry, std::int32_t node) { return entry.first < node; });
    if (tail != trimmedTails_.end() && tail->first == i) value += tail->second;
    return value;
}

std::string XmlTree::text(std::int32_t i) const {
    if (kind(i) != XmlNodeKind::Element) return leafValue(i);
    std::string joined;
    for (std::int32_t c = firstChild(i); c >= 0; c = nextSibling(c))
        if (kind(c) == XmlNodeKind::Text || kind(c) == XmlNodeKind::CData) joined += leafValue(c);
    return joined;
}

} // namespace kivora
