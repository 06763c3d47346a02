#pragma once
// A strict reader for the documents invoices really are, beside expat: UTF-8
// (with or without a byte order mark), an optional XML declaration (version
// 1.0, UTF-8, standalone), elements and attributes with ASCII names, text, the
// five predefined entities and character references, comments, CDATA sections
// and processing instructions. It gives up on anything else (a DOCTYPE, another
// encoding, a name outside ASCII, any error at all), and the document is then
// read by expat, which has the last word on every problem and its place.
//
// It never accepts a document expat refuses, and what it reports is what expat
// reports: the same values (line ends and attribute values normalised the same
// way) at the same byte offsets.

#include <cstdint>
#include <span>
#include <string_view>

namespace kivora {

// An attribute as a reader reports it: the name as written, the value with its
// references resolved and its white space normalised.
struct XmlEventAttribute {
    std::string_view name;
    std::string_view value;
};

// What a reader reports, in document order. Offsets are byte offsets into the
// bytes read (a byte order mark counts); `begin` is where the event's markup
// starts, `end` where it stops.
class XmlEvents {
public:
    virtual ~XmlEvents() = default;
    // A start tag (or an empty-element tag) beginning at `begin`.
    virtual void startElement(std::string_view name, std::span<const XmlEventAttribute> attributes,
                              std::uint64_t begin) = 0;
    // An end tag [begin, end); after an empty-element tag, both are where that tag ends.
    virtual void endElement(std::uint64_t begin, std::uint64_t end) = 0;
    // Character data, in one or more pieces; `begin` is where the piece's source starts.
    // The fast reader leaves out text between two tags that is only white space
    // written as such (space, tab, LF, CR, no references): it makes no node.
    virtual void characters(std::string_view text, std::uint64_t begin) = 0;
    virtual void comment(std::string_view text, std::uint64_t begin, std::uint64_t end) = 0;
    virtual void processingInstruction(std::string_view target, std::string_view data, std::uint64_t begin,
                                       std::uint64_t end) = 0;
    // A CDATA section opens at `begin`; its text comes as characters; "]]>" is [begin, end).
    virtual void startCData(std::uint64_t begin) = 0;
    virtual void endCData(std::uint64_t begin, std::uint64_t end) = 0;
};

// Reads the whole document, reporting each event as it goes. False when the
// reader declines the document: the events given so far are then to be thrown
// away and the document read by expat.
bool readXmlFast(std::string_view bytes, XmlEvents& events);

} // namespace kivora
