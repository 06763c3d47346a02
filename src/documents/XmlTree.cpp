#include "documents/XmlTree.h"

#include "documents/DocumentText.h"

#include <algorithm>
#include <cstring>
#ifndef XML_DTD
#define XML_DTD 1  // the Debian library is built with DTD support; expose its guards
#endif
#include <expat.h>
#include <memory>
#include <stdexcept>

namespace kivora {

namespace {

// windows-1252 code points for bytes 0x80..0x9F; the five undefined bytes map to
// the C1 control of the same number, as Windows itself does.
constexpr int kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string upperAscii(const XML_Char* name) {
    std::string s(name ? name : "");
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

int XMLCALL unknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
    const std::string n = upperAscii(name);
    if (n != "WINDOWS-1252" && n != "CP1252" && n != "X-CP1252") return XML_STATUS_ERROR;
    for (int b = 0; b < 256; ++b) info->map[b] = b;
    for (int b = 0; b < 32; ++b) info->map[0x80 + b] = kCp1252High[b];
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

// A UTF-8 name as UTF-16 code units, for ordering attributes by them.
std::u16string toUtf16(std::string_view utf8) {
    std::u16string units;
    units.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = decodeUtf8(utf8, i);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(cp));
        }
    }
    return units;
}

bool isXmlWhitespace(std::string_view text) {
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    return true;
}

} // namespace

class XmlTreeBuilder {
public:
    explicit XmlTreeBuilder(XmlTree& tree) : tree_(tree) {}

    void start(const XML_Char* name, const XML_Char** atts) {
        flushText();
        const std::int32_t index = addNode(XmlNodeKind::Element);
        std::string caption = name;
        caption += ' ';
        std::size_t count = 0;
        while (atts[2 * count]) ++count;
        if (count > 0) {
            std::vector<std::size_t> order(count);
            for (std::size_t k = 0; k < count; ++k) order[k] = k;
            if (count > 1) {
                std::vector<std::u16string> keys(count);
                for (std::size_t k = 0; k < count; ++k) keys[k] = toUtf16(atts[2 * k]);
                std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                    if (keys[a].size() != keys[b].size()) return keys[a].size() < keys[b].size();
                    return keys[a] < keys[b];
                });
            }
            std::string attrs;
            for (std::size_t k : order) {
                attrs += ' ';
                attrs += atts[2 * k];
                attrs += "=\"";
                attrs += atts[2 * k + 1];
                attrs += '"';
            }
            caption += trimControl(attrs);
        }
        tree_.nodes_[static_cast<std::size_t>(index)].caption = std::string(trimControl(caption));
        open_.push_back(index);
    }

    void end() {
        flushText();
        if (!open_.empty()) open_.pop_back();
        if (open_.empty()) rootClosed_ = true;
    }

    void characters(const XML_Char* s, int len) {
        if (!inside()) return;
        (inCData_ ? cdata_ : text_).append(s, static_cast<std::size_t>(len));
    }

    void comment(const XML_Char* data) {
        if (!inside()) return;
        flushText();
        addLeaf(XmlNodeKind::Comment, "#comment", data);
    }

    void processingInstruction(const XML_Char* target, const XML_Char* data) {
        if (!inside()) return;
        flushText();
        addLeaf(XmlNodeKind::ProcessingInstruction, target, data);
    }

    void startCData() {
        if (!inside()) return;
        flushText();
        inCData_ = true;
        cdata_.clear();
    }

    void endCData() {
        if (!inside()) return;
        inCData_ = false;
        addLeaf(XmlNodeKind::CData, "#cdata-section", cdata_);
        cdata_.clear();
    }

private:
    bool inside() const { return !open_.empty(); }

    void flushText() {
        if (text_.empty()) return;
        if (!isXmlWhitespace(text_)) addLeaf(XmlNodeKind::Text, "#text", text_);
        text_.clear();
    }

    void addLeaf(XmlNodeKind kind, std::string_view name, std::string_view value) {
        const std::int32_t index = addNode(kind);
        // The name never starts with white space, so trimming the whole caption only
        // cuts the value's tail; build it in one copy, a megabyte value included.
        std::size_t end = value.size();
        while (end > 0 && static_cast<unsigned char>(value[end - 1]) <= 32) --end;
        std::string caption;
        caption.reserve(name.size() + 1 + end);
        caption += name;
        if (end > 0) {
            caption += ' ';
            caption.append(value.substr(0, end));
        }
        tree_.nodes_[static_cast<std::size_t>(index)].caption = std::move(caption);
    }

    std::int32_t addNode(XmlNodeKind kind) {
        auto& nodes = tree_.nodes_;
        if (nodes.size() >= static_cast<std::size_t>(INT32_MAX - 1))
            throw std::runtime_error("The document has too many nodes.");
        const auto index = static_cast<std::int32_t>(nodes.size());
        XmlNode node;
        node.kind = kind;
        if (!open_.empty()) {
            const std::int32_t parent = open_.back();
            node.parent = parent;
            node.depth = static_cast<std::int32_t>(open_.size());
            auto& p = nodes[static_cast<std::size_t>(parent)];
            node.row = p.childCount++;
            if (p.firstChild < 0) p.firstChild = index;
            else nodes[static_cast<std::size_t>(lastChild_[static_cast<std::size_t>(parent)])].nextSibling = index;
            lastChild_[static_cast<std::size_t>(parent)] = index;
        } else if (rootClosed_ || !nodes.empty()) {
            throw std::runtime_error("The document has more than one root element.");
        }
        nodes.push_back(std::move(node));
        lastChild_.push_back(-1);
        return index;
    }

    XmlTree& tree_;
    std::vector<std::int32_t> open_;       // the open elements, innermost last
    std::vector<std::int32_t> lastChild_;  // per node, its last child so far
    std::string text_;
    std::string cdata_;
    bool inCData_ = false;
    bool rootClosed_ = false;
};

namespace {

struct ParserContext {
    XmlTreeBuilder* builder;
    XML_Parser parser;
    std::string error;  // an exception caught inside a callback
};

template <class F>
void guarded(void* data, F f) {
    auto* ctx = static_cast<ParserContext*>(data);
    if (!ctx->error.empty()) return;
    try {
        f(*ctx->builder);
    } catch (const std::exception& e) {
        ctx->error = e.what();
        XML_StopParser(ctx->parser, XML_FALSE);
    }
}

void XMLCALL onStart(void* d, const XML_Char* name, const XML_Char** atts) {
    guarded(d, [&](XmlTreeBuilder& b) { b.start(name, atts); });
}
void XMLCALL onEnd(void* d, const XML_Char*) {
    guarded(d, [&](XmlTreeBuilder& b) { b.end(); });
}
void XMLCALL onChars(void* d, const XML_Char* s, int len) {
    guarded(d, [&](XmlTreeBuilder& b) { b.characters(s, len); });
}
void XMLCALL onComment(void* d, const XML_Char* data) {
    guarded(d, [&](XmlTreeBuilder& b) { b.comment(data); });
}
void XMLCALL onPI(void* d, const XML_Char* target, const XML_Char* data) {
    guarded(d, [&](XmlTreeBuilder& b) { b.processingInstruction(target, data); });
}
void XMLCALL onStartCData(void* d) {
    guarded(d, [&](XmlTreeBuilder& b) { b.startCData(); });
}
void XMLCALL onEndCData(void* d) {
    guarded(d, [&](XmlTreeBuilder& b) { b.endCData(); });
}
// External entities (and the external DTD subset) are never fetched or read.
int XMLCALL onExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
    return XML_STATUS_OK;
}

struct ParserDeleter {
    void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};

} // namespace

void XmlTree::indexChildren() {
    childSlot_.assign(nodes_.size(), 0);
    childIndex_.assign(nodes_.empty() ? 0 : nodes_.size() - 1, 0);
    std::int32_t next = 0;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        childSlot_[i] = next;
        next += nodes_[i].childCount;
    }
    for (std::size_t i = 1; i < nodes_.size(); ++i) {
        const auto& n = nodes_[i];
        childIndex_[static_cast<std::size_t>(childSlot_[static_cast<std::size_t>(n.parent)] + n.row)] =
            static_cast<std::int32_t>(i);
    }
}

XmlTree XmlTree::parse(std::string_view bytes) {
    XmlTree tree;
    tree.nodes_.reserve(std::min<std::size_t>(bytes.size() / 48, 1u << 24));
    XmlTreeBuilder builder(tree);
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate(nullptr));
    if (!parser) throw std::runtime_error("Out of memory while parsing the document.");
    ParserContext ctx{&builder, parser.get(), {}};
    XML_SetUserData(parser.get(), &ctx);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser.get(), onChars);
    XML_SetCommentHandler(parser.get(), onComment);
    XML_SetProcessingInstructionHandler(parser.get(), onPI);
    XML_SetCdataSectionHandler(parser.get(), onStartCData, onEndCData);
    XML_SetUnknownEncodingHandler(parser.get(), unknownEncoding, nullptr);
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetExternalEntityRefHandler(parser.get(), onExternalEntity);
    // Refuse entity expansion bombs early: at most 100x amplification past 1 MB.
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser.get(), 100.0f);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(parser.get(), 1u << 20);

    constexpr std::size_t kChunk = 1u << 30;
    std::size_t offset = 0;
    do {
        const std::size_t len = std::min(kChunk, bytes.size() - offset);
        const bool last = offset + len == bytes.size();
        const XML_Status status =
            XML_Parse(parser.get(), bytes.data() + offset, static_cast<int>(len), last ? XML_TRUE : XML_FALSE);
        if (!ctx.error.empty()) throw std::runtime_error(ctx.error);
        if (status != XML_STATUS_OK) {
            const XML_Error code = XML_GetErrorCode(parser.get());
            throw std::runtime_error("XML error: " + std::string(XML_ErrorString(code)) + " at line " +
                                     std::to_string(XML_GetCurrentLineNumber(parser.get())) + ", column " +
                                     std::to_string(XML_GetCurrentColumnNumber(parser.get()) + 1));
        }
        offset += len;
    } while (offset < bytes.size());
    tree.indexChildren();
    return tree;
}

} // namespace kivora
