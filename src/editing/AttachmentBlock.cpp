#include "editing/AttachmentBlock.h"

#include "base/Utf8.h"
#include "documents/XmlTree.h"
#include "editing/XmlEscape.h"
#include "pdf/ExtractPDF.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace kivora {

namespace {

constexpr std::string_view kCac = "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2";
constexpr std::string_view kCbc = "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2";

void appendBase64(std::string& out, std::string_view bytes) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::size_t start = out.size();
    out.resize(start + (bytes.size() + 2) / 3 * 4);
    char* p = out.data() + start;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    const std::size_t whole = bytes.size() / 3 * 3;
    for (; i < whole; i += 3) {
        const unsigned v = (unsigned(in[i]) << 16) | (unsigned(in[i + 1]) << 8) | in[i + 2];
        *p++ = alphabet[(v >> 18) & 63];
        *p++ = alphabet[(v >> 12) & 63];
        *p++ = alphabet[(v >> 6) & 63];
        *p++ = alphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - whole;
    if (rest > 0) {
        const unsigned v = (unsigned(in[i]) << 16) | (rest == 2 ? unsigned(in[i + 1]) << 8 : 0u);
        *p++ = alphabet[(v >> 18) & 63];
        *p++ = alphabet[(v >> 12) & 63];
        *p++ = rest == 2 ? alphabet[(v >> 6) & 63] : '=';
        *p++ = '=';
    }
}

bool isBlank(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
}

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The value of the XML declaration's encoding pseudo-attribute on the first
// line: where it starts and its length; nothing without one.
std::optional<std::pair<std::size_t, std::size_t>> declaredEncodingAt(std::string_view first) {
    if (first.substr(0, 5) != "<?xml") return std::nullopt;
    const std::size_t close = first.find("?>");
    const std::string_view decl = first.substr(0, close);
    const std::size_t key = decl.find("encoding");
    if (key == std::string_view::npos) return std::nullopt;
    std::size_t i = key + 8;
    while (i < decl.size() && (decl[i] == ' ' || decl[i] == '\t' || decl[i] == '=')) ++i;
    if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return std::nullopt;
    const std::size_t end = decl.find(decl[i], i + 1);
    if (end == std::string_view::npos) return std::nullopt;
    return std::pair{i + 1, end - i - 1};
}

// The text as parsed here: its lines joined with LF. A UTF-16 file's lines
// hold UTF-8, so its declared encoding is read as UTF-8 in this copy; offsets
// on the first line after that value are shifted back when mapped to the text.
struct ParsedText {
    const DocumentText* text = nullptr;
    std::string bytes;
    std::vector<std::size_t> starts;  // where each line starts in bytes
    std::size_t patchEnd = std::string::npos;  // first byte after the rewritten encoding value
    std::ptrdiff_t shift = 0;                  // its length in bytes minus the original's
    XmlTree tree;

    // Line and column in the document text of a byte offset in `bytes`.
    std::pair<std::size_t, std::size_t> place(std::size_t offset) const {
        const auto it = std::upper_bound(starts.begin(), starts.end(), offset);
        const std::size_t line = static_cast<std::size_t>(it - starts.begin()) - 1;
        std::size_t column = offset - starts[line];
        if (line == 0 && offset >= patchEnd) column = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(column) - shift);
        return {line, column};
    }
};

ParsedText parseText(const DocumentText& text) {
    ParsedText p;
    p.text = &text;
    const std::size_t n = text.count();
    std::size_t total = 0;
    for (std::size_t i = 0; i < n; ++i) total += text.line(i).size() + 1;
    p.bytes.reserve(total);
    p.starts.reserve(n + 1);
    for (std::size_t i = 0; i < n; ++i) {
        p.starts.push_back(p.bytes.size());
        std::string_view line = text.line(i);
        std::string patched;
        if (i == 0 && (text.encoding() == TextEncoding::Utf16LE || text.encoding() == TextEncoding::Utf16BE)) {
            if (const auto at = declaredEncodingAt(line)) {
                patched = std::string(line.substr(0, at->first)) + "UTF-8" + std::string(line.substr(at->first + at->second));
                p.shift = static_cast<std::ptrdiff_t>(5) - static_cast<std::ptrdiff_t>(at->second);
                p.patchEnd = at->first + 5;
                line = patched;
            }
        }
        p.bytes += line;
        p.bytes += '\n';
    }
    if (p.starts.empty()) p.starts.push_back(0);
    p.tree = XmlTree::parse(p.bytes);
    return p;
}

// True when the document's lines hold Unicode (UTF-8 or converted UTF-16);
// otherwise new text writes every non-ASCII character as a reference.
bool holdsUnicode(const DocumentText& text) {
    if (text.encoding() != TextEncoding::Utf8) return true;
    if (text.empty()) return true;
    const std::string_view first = text.line(0);
    const auto at = declaredEncodingAt(first);
    if (!at) return true;
    const std::string name = lowerAscii(first.substr(at->first, at->second));
    return name == "utf-8" || name == "utf8";
}

// A file name as XML text: valid UTF-8 (or references), no control characters.
std::string xmlName(std::string_view name, bool unicode, bool attribute) {
    std::string clean;
    for (std::size_t i = 0; i < name.size();) {
        char32_t c = decodeUtf8(name, i);
        if (c < 0x20) c = '_';
        if (c < 0x80 || unicode) {
            appendUtf8(clean, c);
        } else {
            clean += "&#" + std::to_string(static_cast<unsigned long>(c)) + ";";
        }
    }
    // The references made above survive the escaping only when made after it.
    std::string escaped;
    for (std::size_t start = 0; start < clean.size();) {
        const std::size_t ref = clean.find("&#", start);
        const std::size_t end = ref == std::string::npos ? clean.size() : ref;
        const std::string_view piece = std::string_view(clean).substr(start, end - start);
        escaped += attribute ? escapeXmlAttribute(piece) : escapeXmlText(piece);
        if (ref == std::string::npos) break;
        const std::size_t semi = clean.find(';', ref);
        escaped += clean.substr(ref, semi - ref + 1);
        start = semi + 1;
    }
    return escaped;
}

std::string_view prefixOf(const XmlTree& tree, std::int32_t element) {
    const std::string_view name = tree.name(element);
    return name.substr(0, name.size() - tree.localName(element).size());
}

// Replaces bytes [begin, end) of the parsed text by `insert` (which may hold LFs).
LineEdit splice(const ParsedText& p, std::size_t begin, std::size_t end, std::string_view insert) {
    const auto [lineA, colA] = p.place(begin);
    const auto [lineB, colB] = p.place(end);
    const DocumentText& text = *p.text;
    std::string joined;
    if (lineA < text.count()) joined = std::string(text.line(lineA).substr(0, colA));
    joined += insert;
    if (lineB < text.count()) joined += text.line(lineB).substr(colB);
    LineEdit edit;
    edit.first = lineA;
    edit.count = std::min(lineB, text.count() - 1) - lineA + 1;
    std::size_t start = 0;
    for (std::size_t lf = joined.find('\n'); lf != std::string::npos; lf = joined.find('\n', start)) {
        edit.lines.push_back(joined.substr(start, lf - start));
        start = lf + 1;
    }
    edit.lines.push_back(joined.substr(start));
    return edit;
}

// The text before an element's start on its line, and after its end on its last line.
std::string_view before(const ParsedText& p, std::size_t offset) {
    const auto [line, column] = p.place(offset);
    return p.text->line(line).substr(0, column);
}
std::string_view after(const ParsedText& p, std::size_t offset) {
    const auto [line, column] = p.place(offset);
    return p.text->line(line).substr(column);
}

// The shown PDF's element and the document reference holding it (its
// Attachment's parent); -1 for the reference when the element is not held that way.
struct ShownPdf {
    std::int32_t binary = -1;
    std::int32_t reference = -1;
};

ShownPdf findShownPdf(const XmlTree& tree) {
    ShownPdf s;
    s.binary = findEmbeddedPdf(tree);
    if (s.binary < 0) return s;
    const std::int32_t attachment = tree.parent(s.binary);
    if (attachment < 0 || tree.localName(attachment) != "Attachment") return s;
    const std::int32_t reference = tree.parent(attachment);
    if (reference < 0) return s;
    const std::string_view name = tree.localName(reference);
    const std::string_view suffix = "DocumentReference";
    if (name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix) s.reference = reference;
    return s;
}

// The new EmbeddedDocumentBinaryObject: name and attributes as written, filename the new name.
std::string binaryElement(const XmlTree& tree, std::int32_t element, std::string_view fileName, std::string_view pdf,
                          bool unicode) {
    const std::string_view name = tree.name(element);
    std::string out(1, '<');
    out += name;
    bool named = false;
    for (const XmlAttribute& a : tree.attributes(element)) {
        out += ' ';
        out += a.name;
        out += "=\"";
        if (a.name == "filename") {
            out += xmlName(fileName, unicode, true);
            named = true;
        } else {
            out += xmlName(a.value, unicode, true);  // the tree holds it as UTF-8
        }
        out += "\"";
    }
    if (!named) out += " filename=\"" + xmlName(fileName, unicode, true) + "\"";
    out += ">";
    appendBase64(out, pdf);
    out += "</";
    out += name;
    out += '>';
    return out;
}

// Where a new block goes: after the root's last AdditionalDocumentReference,
// else before the first of the elements that follow it in the schema.
struct Anchor {
    std::int32_t element = -1;
    bool after = false;
};

Anchor findAnchor(const XmlTree& tree) {
    Anchor a;
    if (tree.empty()) return a;
    const std::string_view root = tree.localName(0);
    static constexpr std::array<std::string_view, 3> invoice = {"ProjectReference", "Signature",
                                                                "AccountingSupplierParty"};
    static constexpr std::array<std::string_view, 4> creditNote = {
        "OriginatorDocumentReference", "ContractDocumentReference", "Signature", "AccountingSupplierParty"};
    std::span<const std::string_view> following;
    if (root == "Invoice") following = invoice;
    else if (root == "CreditNote") following = creditNote;
    else return a;
    std::int32_t firstFollowing = -1;
    for (std::int32_t c = tree.firstChild(0); c >= 0; c = tree.nextSibling(c)) {
        if (tree.kind(c) != XmlNodeKind::Element) continue;
        const std::string_view local = tree.localName(c);
        if (local == "AdditionalDocumentReference") a = {c, true};
        if (firstFollowing < 0 && std::find(following.begin(), following.end(), local) != following.end())
            firstFollowing = c;
    }
    if (a.element < 0 && firstFollowing >= 0) a = {firstFollowing, false};
    return a;
}

// One level of indentation below an element that starts its line with `indent`:
// as its first child element shows it, else a tab or two blanks.
std::string indentUnit(const ParsedText& p, std::int32_t element, std::string_view indent) {
    const XmlTree& t = p.tree;
    for (std::int32_t c = t.firstChild(element); c >= 0; c = t.nextSibling(c)) {
        if (t.kind(c) != XmlNodeKind::Element) continue;
        const std::string_view lead = before(p, t.span(c).begin);
        if (t.span(c).firstLine != t.span(element).firstLine && isBlank(lead) && lead.size() > indent.size() &&
            lead.substr(0, indent.size()) == indent)
            return std::string(lead.substr(indent.size()));
        break;
    }
    return indent.find('\t') != std::string_view::npos ? "\t" : "  ";
}

std::optional<LineEdit> planInsertion(const ParsedText& p, std::string_view fileName, std::string_view pdf) {
    const XmlTree& t = p.tree;
    const Anchor anchor = findAnchor(t);
    if (anchor.element < 0) return std::nullopt;
    const std::string cac(prefixOf(t, anchor.element));
    std::optional<std::string> cbc;
    for (std::int32_t c = t.firstChild(0); c >= 0 && !cbc; c = t.nextSibling(c))
        if (t.kind(c) == XmlNodeKind::Element && t.namespaceUri(c) == kCbc) cbc = std::string(prefixOf(t, c));
    if (!cbc || t.namespaceUri(anchor.element) != kCac) return std::nullopt;

    const bool unicode = holdsUnicode(*p.text);
    const std::string id = xmlName(fileName, unicode, false);
    std::string binary = "<" + *cbc + "EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\" filename=\"" +
                         xmlName(fileName, unicode, true) + "\">";
    appendBase64(binary, pdf);
    binary += "</" + *cbc + "EmbeddedDocumentBinaryObject>";
    const std::string open = "<" + cac + "AdditionalDocumentReference>", close = "</" + cac + "AdditionalDocumentReference>";
    const std::string idLine = "<" + *cbc + "ID>" + id + "</" + *cbc + "ID>";
    const std::string attOpen = "<" + cac + "Attachment>", attClose = "</" + cac + "Attachment>";

    const XmlSpan span = t.span(anchor.element);
    const std::string_view lead = before(p, span.begin);
    const bool ownLines = isBlank(lead) && isBlank(after(p, span.end));
    if (!ownLines) {
        // The anchor shares its line: the block goes in as one run of text beside it.
        const std::string block = open + idLine + attOpen + binary + attClose + close;
        return splice(p, anchor.after ? span.end : span.begin, anchor.after ? span.end : span.begin, block);
    }
    const std::string indent(lead);
    const std::string unit = indentUnit(p, anchor.element, indent);
    LineEdit edit;
    edit.first = anchor.after ? p.place(span.end).first + 1 : p.place(span.begin).first;
    edit.lines = {indent + open,
                  indent + unit + idLine,
                  indent + unit + attOpen,
                  indent + unit + unit + binary,
                  indent + unit + attClose,
                  indent + close};
    return edit;
}

DocumentText edited(const DocumentText& text, const LineEdit& edit) {
    DocumentText copy = text;
    applyLineEdit(copy, edit);
    return copy;
}

// The changed text parses and shows exactly `pdf`, held by a document
// reference (for a new block: in the UBL namespaces, so the prefixes chosen
// mean what they should where the block stands).
bool showsExactly(const DocumentText& text, std::string_view pdf, bool newBlock) {
    try {
        const ParsedText p = parseText(text);
        const ShownPdf s = findShownPdf(p.tree);
        if (s.binary < 0 || s.reference < 0) return false;
        if (newBlock && (p.tree.namespaceUri(s.binary) != kCbc || p.tree.namespaceUri(s.reference) != kCac ||
                         p.tree.parent(s.reference) != 0))
            return false;
        return decodeEmbeddedPdf(p.tree, s.binary) == pdf;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

void applyLineEdit(DocumentText& text, LineEdit edit) {
    text.replaceLines(edit.first, edit.count, std::move(edit.lines));
}

std::optional<LineEdit> planPdfRemoval(const DocumentText& text) {
    const ParsedText p = parseText(text);
    const ShownPdf s = findShownPdf(p.tree);
    if (s.binary < 0) return std::nullopt;
    // A PDF outside a document reference: only its binary object goes.
    const std::int32_t gone = s.reference >= 0 ? s.reference : s.binary;
    const XmlSpan span = p.tree.span(gone);
    if (isBlank(before(p, span.begin)) && isBlank(after(p, span.end))) {
        LineEdit edit;
        edit.first = p.place(span.begin).first;
        edit.count = p.place(span.end).first - edit.first + 1;
        return edit;
    }
    return splice(p, span.begin, span.end, {});
}

PdfReplacement planPdfReplacement(const DocumentText& text, std::string_view fileName, std::string_view pdf) {
    const ParsedText p = parseText(text);
    const ShownPdf s = findShownPdf(p.tree);
    PdfReplacement r;
    if (s.binary >= 0) {
        const XmlSpan span = p.tree.span(s.binary);
        r.edit = splice(p, span.begin, span.end, binaryElement(p.tree, s.binary, fileName, pdf, holdsUnicode(text)));
        r.change = AttachmentChange::Replaced;
        if (!showsExactly(edited(text, *r.edit), pdf, false))
            throw std::runtime_error("The new PDF could not be written in place of the old one.");
        return r;
    }
    r.edit = planInsertion(p, fileName, pdf);
    if (r.edit && !showsExactly(edited(text, *r.edit), pdf, true)) r.edit.reset();
    r.change = r.edit ? AttachmentChange::Inserted : AttachmentChange::NoPlace;
    return r;
}

AttachmentChange removeShownPdf(DocumentText& text) {
    std::optional<LineEdit> edit = planPdfRemoval(text);
    if (!edit) return AttachmentChange::NothingToRemove;
    applyLineEdit(text, std::move(*edit));
    return AttachmentChange::Removed;
}

AttachmentChange replaceShownPdf(DocumentText& text, std::string_view fileName, std::string_view pdf) {
    PdfReplacement r = planPdfReplacement(text, fileName, pdf);
    if (r.edit) applyLineEdit(text, std::move(*r.edit));
    return r.change;
}

std::optional<std::string> shownPdfOfText(const DocumentText& text) {
    return embeddedPdfBytes(parseText(text).tree);
}

std::string encodeBase64(std::string_view bytes) {
    std::string out;
    appendBase64(out, bytes);
    return out;
}

} // namespace kivora
