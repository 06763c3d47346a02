/*
 * Feeds small and generated documents to XmlTree::parse and findXmlProblem and checks captions,
 * names, attributes, text, source spans, node links and refusals. Nodes are addressed by preorder
 * index with the root at 0, so many expectations rest on counting nodes in document order. Helpers
 * carry the shared work: outline flattens a tree so it can be compared whole, find turns the start
 * of a caption into an index, and expectConsistentLinks holds the structural accessors against one
 * another.
 */
#include "documents/XmlTree.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using namespace kivora;

namespace {

// The tree as (depth, caption) pairs in preorder.
std::vector<std::pair<int, std::string>> outline(std::string_view xml) {
    // Captions are views into this local tree, so each is copied into a string before the tree
    // goes away at the return.
    const XmlTree tree = XmlTree::parse(xml);
    std::vector<std::pair<int, std::string>> out;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(tree.size()); ++i)
        out.emplace_back(tree.depth(i), std::string(tree.caption(i)));
    return out;
}

using Outline = std::vector<std::pair<int, std::string>>;

} // namespace

// Comparing whole outlines makes a surplus or lost node fail too. Caption attributes are ordered
// by name length, then by code units: xmlns (5) precedes filename and mimeCode (8 each), which
// precede xmlns:cac (9). The XML declaration, the DOCTYPE and a comment outside the root yield no
// node. A text caption keeps leading blanks but drops trailing ones, so " 12 " gives "#text  12".
TEST(XmlTree, CaptionsFollowTheTreeRules) {
    struct Case { const char* name; std::string xml; Outline expected; };
    const std::vector<Case> cases = {
        {"attributes sorted shorter first", "<?xml version=\"1.0\"?><r b=\"2\" a=\"1\" xmlns=\"u\"/>",
         {{0, "r a=\"1\" b=\"2\" xmlns=\"u\""}}},
        {"equal lengths by code units", "<r mimeCode=\"m\" filename=\"f\" xmlns:cbc=\"c\" xmlns:cac=\"a\" xmlns=\"x\"/>",
         {{0, "r xmlns=\"x\" filename=\"f\" mimeCode=\"m\" xmlns:cac=\"a\" xmlns:cbc=\"c\""}}},
        {"qualified names, one attribute",
         "<cac:Party xmlns:cac=\"a\" xmlns:cbc=\"b\"><cbc:EndpointID schemeID=\"0208\">123</cbc:EndpointID></cac:Party>",
         {{0, "cac:Party xmlns:cac=\"a\" xmlns:cbc=\"b\""}, {1, "cbc:EndpointID schemeID=\"0208\""}, {2, "#text 123"}}},
        {"whitespace-only text makes no node, padded text keeps its leading blank",
         "<r>\n  <a> 12 </a>\n\t<b>\r\n</b></r>",
         {{0, "r"}, {1, "a"}, {2, "#text  12"}, {1, "b"}}},
        {"entities and character references resolved, text merged into one node",
         "<!DOCTYPE r [<!ENTITY co \"Acme &amp; Co\">]><r t=\"&lt;&quot;&#65;\">x &amp; y &co;&#x20AC;</r>",
         {{0, "r t=\"<\"A\""}, {1, "#text x & y Acme & Co\xE2\x82\xAC"}}},
        {"comments, CDATA and processing instructions become nodes",
         "<?xml version=\"1.0\"?><!-- outside --><r><!-- note --><![CDATA[ <raw> ]]><?tool do it ?>tail</r>",
         {{0, "r"}, {1, "#comment  note"}, {1, "#cdata-section  <raw>"}, {1, "tool do it"}, {1, "#text tail"}}},
        {"text around a comment stays two nodes", "<r>a<!--c-->b</r>",
         {{0, "r"}, {1, "#text a"}, {1, "#comment c"}, {1, "#text b"}}},
        {"UTF-8 kept as bytes", "<r n=\"\xC3\xA9\">\xE2\x82\xAC</r>", {{0, "r n=\"\xC3\xA9\""}, {1, "#text \xE2\x82\xAC"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(outline(c.xml), c.expected) << c.name;
}

TEST(XmlTree, DeclaredEncodingsAreConvertedToUtf8) {
    EXPECT_EQ(outline("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xE9</r>")[1].second, "#text \xC3\xA9");
    EXPECT_EQ(outline("<?xml version=\"1.0\" encoding=\"US-ASCII\"?><r>e</r>")[1].second, "#text e");
    // Byte 80 tells windows-1252 from Latin-1: here it is the euro sign, E2 82 AC in UTF-8, while
    // in Latin-1 it is a control character.
    EXPECT_EQ(outline("<?xml version=\"1.0\" encoding=\"windows-1252\"?><r>\x80\xE9</r>")[1].second,
              "#text \xE2\x82\xAC\xC3\xA9");
    // The length is given because the literal contains zero bytes, and a constructor taking only
    // the pointer would stop at the first. It is a 2-byte mark plus 8 characters of 2 bytes.
    const std::string utf16("\xFF\xFE<\0r\0>\0\xE9\0<\0/\0r\0>\0", 18);
    EXPECT_EQ(outline(utf16)[1].second, "#text \xC3\xA9");
}

// Preorder numbers the nodes r 0, a 1, b 2, the text t 3 and c 4. The next sibling of a is
// therefore 4, past its whole subtree. Row is the place among siblings: t is the second child of
// a, so its row is 1.
TEST(XmlTree, StructureLinksMatchThePreorder) {
    const XmlTree tree = XmlTree::parse("<r><a><b/>t</a><c/></r>");
    ASSERT_EQ(tree.size(), 5u);
    EXPECT_EQ(tree.node(0).childCount, 2);
    EXPECT_EQ(tree.child(0, 0), 1);
    EXPECT_EQ(tree.child(0, 1), 4);
    EXPECT_EQ(tree.child(1, 1), 3);
    EXPECT_EQ(tree.node(3).parent, 1);
    EXPECT_EQ(tree.node(3).row, 1);
    EXPECT_EQ(tree.node(1).nextSibling, 4);
    EXPECT_EQ(tree.node(4).nextSibling, -1);
}

TEST(XmlTree, MalformedDocumentsReportLineAndColumn) {
    struct Case { std::string xml; std::string fragment; };
    const std::vector<Case> cases = {
        {"<r>\n<a></b></r>", "line 2"},
        {"", "no element found"},
        {"<r/><s/>", "junk after document element"},
        {"<?xml version=\"1.0\" encoding=\"KOI8-R\"?><r/>", "encoding"},
    };
    // A parse that returns reaches ADD_FAILURE, which records the failure without leaving the
    // loop, so the remaining cases still run.
    for (const auto& c : cases) {
        try {
            XmlTree::parse(c.xml);
            ADD_FAILURE() << "parsed: " << c.xml;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
}

TEST(XmlTree, HostileDocumentsAreRefusedOrParsedWithoutHarm) {
    // Entity-expansion bomb: refused.
    std::string bomb = "<!DOCTYPE r [<!ENTITY a0 \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\">";
    // Each entity is ten references to the one before, so &a9; stands for 10^9 copies of the a0
    // text while the document itself stays small.
    for (int k = 1; k < 10; ++k)
        bomb += "<!ENTITY a" + std::to_string(k) + " \"" + [&] {
            std::string s;
            for (int j = 0; j < 10; ++j) s += "&a" + std::to_string(k - 1) + ";";
            return s;
        }() + "\">";
    bomb += "]><r>&a9;</r>";
    EXPECT_THROW(XmlTree::parse(bomb), std::runtime_error);

    // External entity and external DTD: never read, so the marker stays unread.
    const std::string marker = ::testing::TempDir() + "kivora-marker.txt";
    // The temporary stream is destroyed at the end of this statement, which closes the file, so
    // the marker is on disk before the parse.
    std::ofstream(marker) << "SECRET";
    const std::string xxe = "<!DOCTYPE r SYSTEM \"file://" + marker + "\" [<!ENTITY x SYSTEM \"file://" + marker +
                            "\">]><r>&x;</r>";
    const XmlTree t = XmlTree::parse(xxe);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(t.size()); ++i)
        EXPECT_EQ(t.caption(i).find("SECRET"), std::string::npos);

    // Deep nesting builds without recursion.
    const int depth = 200000;
    std::string deep;
    for (int k = 0; k < depth; ++k) deep += "<a>";
    for (int k = 0; k < depth; ++k) deep += "</a>";
    const XmlTree d = XmlTree::parse(deep);
    // The elements sit one inside another, so node k has depth k, up to 199999 for the innermost.
    EXPECT_EQ(d.size(), static_cast<std::size_t>(depth));
    EXPECT_EQ(d.node(depth - 1).depth, depth - 1);
}

namespace {

// The node whose caption starts with `start` (elements: their name and a blank or end).
std::int32_t find(const XmlTree& tree, std::string_view start) {
    // Takes the first match in preorder and compares only the prefix, so a start must single out
    // its node; the blank in "d " demands an element with attributes. Without a match it records a
    // failure and returns 0, which callers can still use as an index in a non-empty tree.
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(tree.size()); ++i)
        if (tree.caption(i).substr(0, start.size()) == start) return i;
    ADD_FAILURE() << "no node " << start;
    return 0;
}

} // namespace

// The nearest declaration on or around an element decides its URI: p:C and its child p:G get
// urn:two, while p:After, outside p:C, is back at urn:one. An undeclared prefix still splits off
// the local name but gives an empty URI, xmlns="" takes the default away from e and f, and xml
// needs no declaration.
TEST(XmlTree, ElementsKnowNameAndNamespace) {
    struct Expect { const char* caption; const char* name; const char* local; const char* uri; };
    struct Case { const char* name; std::string xml; std::vector<Expect> nodes; };
    const std::vector<Case> cases = {
        {"own prefixes and a default namespace",
         "<inv:Root xmlns:inv=\"urn:a\" xmlns=\"urn:d\"><Plain/><q:Other xmlns:q=\"urn:q\"/></inv:Root>",
         {{"inv:Root", "inv:Root", "Root", "urn:a"}, {"Plain", "Plain", "Plain", "urn:d"},
          {"q:Other", "q:Other", "Other", "urn:q"}}},
        {"a prefix redeclared in a child holds for its subtree only",
         "<p:R xmlns:p=\"urn:one\"><p:C xmlns:p=\"urn:two\"><p:G/></p:C><p:After/></p:R>",
         {{"p:R", "p:R", "R", "urn:one"}, {"p:C", "p:C", "C", "urn:two"}, {"p:G", "p:G", "G", "urn:two"},
          {"p:After", "p:After", "After", "urn:one"}}},
        {"no declaration, an undeclared prefix, the default undeclared, the xml prefix",
         "<R><x:U/><d xmlns=\"urn:d\"><e xmlns=\"\"><f/></e><xml:g/></d></R>",
         {{"R", "R", "R", ""}, {"x:U", "x:U", "U", ""}, {"d ", "d", "d", "urn:d"}, {"e ", "e", "e", ""},
          {"f", "f", "f", ""}, {"xml:g", "xml:g", "g", "http://www.w3.org/XML/1998/namespace"}}},
        {"leaves have no name or namespace", "<r xmlns=\"urn:r\">t<!--c--></r>",
         {{"#text", "", "", ""}, {"#comment", "", "", ""}}},
    };
    for (const auto& c : cases) {
        const XmlTree tree = XmlTree::parse(c.xml);
        for (const auto& e : c.nodes) {
            const std::int32_t i = find(tree, e.caption);
            EXPECT_EQ(tree.name(i), e.name) << c.name << ": " << e.caption;
            EXPECT_EQ(tree.localName(i), e.local) << c.name << ": " << e.caption;
            EXPECT_EQ(tree.namespaceUri(i), e.uri) << c.name << ": " << e.caption;
        }
    }
}

// Entities that multiply the document are refused once 64 KiB have come out
// and the output is over ten times the input; references are no expansion.
// Attribute defaults from an internal DTD are not part of the text: a long
// default on every empty element must neither show nor take memory.
TEST(XmlTree, DefaultedAttributesAreNotAdded) {
    // Node 0 is r, nodes 1 to 20000 are the empty elements, and 20001 is the one that sets y
    // itself. Storing the 2000-byte default on each would take about 40 MB, far over the 8 MiB
    // allowed below.
    std::string doc = "<!DOCTYPE r [<!ATTLIST a x CDATA \"" + std::string(2000, 'd') + "\" y CDATA \"why\">]><r>";
    for (int k = 0; k < 20000; ++k) doc += "<a/>";
    doc += "<a y=\"set\"/></r>";
    const XmlTree tree = XmlTree::parse(doc);
    ASSERT_EQ(tree.size(), 20002u);
    EXPECT_EQ(tree.caption(1), "a");
    EXPECT_TRUE(tree.attributes(1).empty());
    EXPECT_EQ(tree.caption(20001), "a y=\"set\"");
    EXPECT_LT(tree.heapBytes(), std::size_t{8} << 20);
}

TEST(XmlTree, ExpansionIsCappedAndReferencesAreNot) {
    // With a 1000-byte entity, 400 uses add 400000 bytes to a padding of 1000000, which makes
    // about 1.4 times the input and must open; 600 uses make about 1.6 times and must be refused.
    // Sixty uses yield 60000 bytes, under 64 KiB (65536), and open although the ratio is far
    // higher.
    const auto expanding = [](std::size_t entityBytes, std::size_t uses, std::size_t padding) {
        // The reader weighs what came out against what it has read so far, so
        // the plain text comes first.
        std::string doc = "<!DOCTYPE r [<!ENTITY e \"" + std::string(entityBytes, 'x') + "\">]><r><p>" +
                          std::string(padding, 'p') + "</p>";
        for (std::size_t k = 0; k < uses; ++k) doc += "&e;";
        return doc + "</r>";
    };
    struct Case {
        const char* name;
        std::string doc;
        bool opens;
    };
    std::string references = "<r>";
    // Nine references per element make 900000 in all, but each yields fewer bytes than it takes:
    // &#x20AC; is 8 bytes long and becomes 3.
    for (int k = 0; k < 100000; ++k) references += "<v a=\"&lt;&amp;&#233;\">&amp;&lt;&gt;&quot;&apos;&#x20AC;</v>";
    references += "</r>";
    const Case cases[] = {
        {"small expansion under 64 KiB", expanding(1000, 60, 0), true},
        {"1.4x past 64 KiB", expanding(1000, 400, 1000000), true},
        {"1.6x past 64 KiB", expanding(1000, 600, 1000000), false},
        {"5x past 64 KiB", expanding(1000, 500, 100000), false},
        {"20x past 64 KiB", expanding(1000, 2000, 0), false},
        {"references only, 5 MB", references, true},
    };
    for (const Case& c : cases) {
        if (c.opens) {
            EXPECT_NO_THROW(XmlTree::parse(c.doc)) << c.name;
        } else {
            EXPECT_THROW(XmlTree::parse(c.doc), std::runtime_error) << c.name;
        }
    }
}

// The caption searches look through the block of captions at once; they must
// answer as a node-by-node scan does, also where a hit runs across two captions.
TEST(XmlTree, CaptionSearchesAnswerAsANodeByNodeScan) {
    // cbc:ID occurs as a whole caption, as the start of cbc:IDX, in a comment and in an attribute
    // value, so searching for equality and for containment must give different answers.
    const XmlTree tree = XmlTree::parse(
        "<Invoice><cbc:ID>AB</cbc:ID><cbc:IDX>CD</cbc:IDX><cac:Party><cbc:Name>ID</cbc:Name></cac:Party>"
        "<!--cbc:ID--><cbc:ID>AB</cbc:ID><x a=\"cbc:ID\"/></Invoice>");
    // Sets the expected answers: a negative from starts at node 0, and a from at the end gives -1.
    // Empty text is contained in every caption, so it returns the start node itself, but it equals
    // none of them.
    const auto scan = [&](std::string_view text, bool whole, std::int32_t from) {
        for (std::int32_t i = std::max(from, 0); i < static_cast<std::int32_t>(tree.size()); ++i)
            if (whole ? tree.caption(i) == text : tree.caption(i).find(text) != std::string_view::npos) return i;
        return -1;
    };
    // "ABcbc" and "#text ABcbc:IDX" only exist across two captions.
    for (const std::string_view text : {"cbc:ID", "cbc:IDX", "#text AB", "AB", "ABcbc", "Dcbc:IDX", "ID", "",
                                        "cbc:ID a", "x a=\"cbc:ID\"", "#comment cbc:ID", "nothing", "Invoice"}) {
        // Covers a start on either side of the valid indices, and a start exactly on a hit, which
        // must itself be the answer.
        for (std::int32_t from = -1; from <= static_cast<std::int32_t>(tree.size()); ++from) {
            EXPECT_EQ(tree.findCaptionContaining(text, from), scan(text, false, from)) << text << " from " << from;
            EXPECT_EQ(tree.findCaptionEqualTo(text, from), scan(text, true, from)) << text << " from " << from;
        }
    }
    EXPECT_EQ(XmlTree().findCaptionContaining(""), -1);
}

TEST(XmlTree, AttributesKeepDocumentOrderWithReferencesResolved) {
    XmlTree parsed = XmlTree::parse(
        "<r zeta=\"x &amp; y\" b=\"caf&#233;\" xmlns:p=\"urn:p\" p:c='&lt;&#x20AC;'><k/><s t=\"1\"/></r>");
    // Attributes and captions are views into the tree; they hold where the tree moves to.
    const auto held = std::make_shared<const XmlTree>(std::move(parsed));
    const XmlTree& tree = *held;
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"zeta", "x & y"}, {"b", "caf\xC3\xA9"}, {"xmlns:p", "urn:p"}, {"p:c", "<\xE2\x82\xAC"}};
    std::vector<std::pair<std::string, std::string>> got;
    for (const XmlAttribute& a : tree.attributes(0)) got.emplace_back(a.name, a.value);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(tree.attribute(0, "b"), "caf\xC3\xA9");
    EXPECT_EQ(tree.attribute(0, "p:c"), "<\xE2\x82\xAC");
    EXPECT_EQ(tree.attribute(0, "c"), std::nullopt);  // by the name as written, prefix included
    EXPECT_TRUE(tree.attributes(1).empty());
    ASSERT_EQ(tree.attributes(2).size(), 1u);
    EXPECT_EQ(tree.attribute(2, "t"), "1");
    // The caption keeps its own order and is unchanged by the stored attributes.
    EXPECT_EQ(tree.caption(0), "r b=\"caf\xC3\xA9\" p:c=\"<\xE2\x82\xAC\" zeta=\"x & y\" xmlns:p=\"urn:p\"");
}

TEST(XmlTree, TextJoinsTextAndCDataWithTheirWholeValues) {
    // text() of an element joins only its direct text and CDATA children: "x ", " a<b  " and "y\n
    // " run together, while the comment, the text inside e and the empty section add nothing. It
    // keeps the trailing blanks that a caption drops.
    const XmlTree tree = XmlTree::parse("<r>x <![CDATA[ a<b  ]]><!--c-->y\n <e>in</e><![CDATA[]]></r>");
    EXPECT_EQ(tree.text(0), "x  a<b  y\n ");
    EXPECT_EQ(tree.text(find(tree, "#cdata-section")), " a<b  ");
    EXPECT_EQ(tree.caption(find(tree, "#cdata-section")), "#cdata-section  a<b");
    EXPECT_EQ(tree.text(find(tree, "#text y")), "y\n ");
    EXPECT_EQ(tree.text(find(tree, "#comment")), "c");
    EXPECT_EQ(tree.text(find(tree, "e")), "in");
    EXPECT_EQ(XmlTree::parse("<r><?pi  data ?></r>").text(1), "data ");
    EXPECT_EQ(XmlTree::parse("<r>  </r>").text(0), "");  // white space only makes no node
}

TEST(XmlTree, SpansGiveLinesAndBytesOfEveryNode) {
    struct Expect { const char* caption; std::string from; std::string to; std::uint32_t first, last; };
    struct Case { const char* name; std::string xml; std::vector<Expect> nodes; };
    // `from` is where the node starts; it ends after the first `to` found from there.
    const std::vector<Case> cases = {
        {"nested elements and text over lines",
         "<?xml version=\"1.0\"?>\n<r>\n  <a x=\"1\">\n    <b/>text\n  </a>\n</r>\n",
         {{"r", "<r>", "</r>", 2, 6}, {"a", "<a", "</a>", 3, 5}, {"b", "<b/>", "<b/>", 4, 4},
          {"#text", "text", "\n  ", 4, 5}}},
        {"references inside text and attributes", "<r>a&amp;b&#233;<s k=\"&lt;\"/></r>",
         {{"#text", "a&amp;", "&#233;", 1, 1}, {"s", "<s", "/>", 1, 1}}},
        {"CR LF breaks, an end tag over two lines, CDATA, a comment over lines",
         "<r>\r\n<a\r\n/><b></b\r\n><![CDATA[x\r\ny]]>\r\n<!--1\r\n2--></r\r\n>",
         {{"r", "<r>", "</r\r\n>", 1, 8}, {"a", "<a", "/>", 2, 3}, {"b", "<b>", "</b\r\n>", 3, 4},
          {"#cdata-section", "<![CDATA[", "]]>", 4, 5}, {"#comment", "<!--", "-->", 6, 7}}},
        {"a lone CR breaks a line", "<r>\r<a/>\r</r>", {{"a", "<a/>", "<a/>", 2, 2}, {"r", "<r>", "</r>", 1, 3}}},
        {"an element produced by an entity points at its reference, and lines go on after it",
         "<!DOCTYPE r [<!ENTITY e \"<b>in</b><c/>\">]>\n<r>&e;\r\n&e;\n<d/></r>",
         {{"b", "&e;", "&e;", 2, 2}, {"c", "&e;", "&e;", 2, 2}, {"d", "<d/>", "<d/>", 4, 4}}},
    };
    for (const auto& c : cases) {
        const XmlTree tree = XmlTree::parse(c.xml);
        for (const auto& e : c.nodes) {
            const std::int32_t i = find(tree, e.caption);
            // Expected offsets come from searching the source, so the first occurrence of from
            // must be at the node meant. The end is exclusive and is searched from the node's
            // start, which lets <b/> serve as both from and to.
            const std::size_t begin = c.xml.find(e.from);
            const std::size_t end = c.xml.find(e.to, begin) + e.to.size();
            const XmlSpan s = tree.span(i);
            EXPECT_EQ(s.begin, begin) << c.name << ": " << e.caption;
            EXPECT_EQ(s.end, end) << c.name << ": " << e.caption;
            EXPECT_EQ(s.firstLine, e.first) << c.name << ": " << e.caption;
            EXPECT_EQ(s.lastLine, e.last) << c.name << ": " << e.caption;
        }
    }
}

TEST(XmlTree, SpansOfUtf16DocumentsCountBytesAndLines) {
    // Offsets count source bytes, not converted text. After the 2-byte mark, <r> and a line feed
    // take 8 bytes, so <a/> begins at 10 and, being 4 characters long, ends at 18.
    const std::string utf16("\xFF\xFE<\0r\0>\0\n\0<\0a\0/\0>\0\n\0<\0/\0r\0>\0", 28);
    const XmlTree tree = XmlTree::parse(utf16);
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree.span(0).begin, 2u);
    EXPECT_EQ(tree.span(0).end, 28u);
    EXPECT_EQ(tree.span(0).firstLine, 1u);
    EXPECT_EQ(tree.span(0).lastLine, 3u);
    EXPECT_EQ(tree.span(1).begin, 10u);
    EXPECT_EQ(tree.span(1).end, 18u);
    EXPECT_EQ(tree.span(1).firstLine, 2u);
    EXPECT_EQ(tree.span(1).lastLine, 2u);
}

// The check before saving: the reader's own line, column (just after the
// offending character for a bare "&") and message, the same
// encodings as parsing, and nothing for a well-formed document.
TEST(XmlTree, WellFormednessProblemsSayWhereAndWhy) {
    struct Case {
        const char* name;
        std::string bytes;
        std::uint64_t line, column;  // 0: well-formed
        const char* message;
    };
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<r>\r\n&</r>")) utf16 += {c, '\0'};
    // In the bare ampersand case the & is character 10 of its line, after two blanks, <a>, Tom and
    // a blank, hence column 11. In <a></b> column 6 is the name in the end tag.
    const Case cases[] = {
        {"well-formed", "<?xml version=\"1.0\"?>\n<r><a>1 &amp; 2</a></r>\n", 0, 0, ""},
        {"Latin-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r>Li\xE8ge</r>", 0, 0, ""},
        {"bare ampersand", "<?xml version=\"1.0\"?>\n<r>\n  <a>Tom & Jerry</a>\n</r>\n", 3, 11,
         "not well-formed (invalid token)"},
        {"mismatched tag", "<r>\n<a></b>\n</r>", 2, 6, "mismatched tag"},
        {"empty", "", 1, 1, "no element found"},
        {"two roots", "<r/>\n<s/>", 2, 1, "junk after document element"},
        {"UTF-16 with a bare ampersand", utf16, 3, 2, "not well-formed (invalid token)"},
    };
    for (const Case& c : cases) {
        const std::optional<XmlProblem> problem = findXmlProblem(c.bytes);
        if (c.line == 0) {
            EXPECT_FALSE(problem) << c.name;
            continue;
        }
        ASSERT_TRUE(problem) << c.name;
        EXPECT_EQ(problem->line, c.line) << c.name;
        EXPECT_EQ(problem->column, c.column) << c.name;
        EXPECT_EQ(problem->message, c.message) << c.name;
        // Parsing refuses the same bytes with the same place.
        try {
            XmlTree::parse(c.bytes);
            ADD_FAILURE() << c.name << ": parsed";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("line " + std::to_string(c.line)), std::string::npos) << e.what();
        }
    }
}

namespace {

// Every structural accessor against the others: children found by child(p, k)
// are the chain from firstChild through nextSibling, know their parent and row,
// lie one deeper, and the preorder holds.
void expectConsistentLinks(const XmlTree& tree) {
    const auto n = static_cast<std::int32_t>(tree.size());
    // Counts each parent-to-child link once. The sum must come to n - 1, one for each node but the
    // root; fewer would mean nodes that no child list reaches.
    std::int32_t linked = 0;
    for (std::int32_t p = 0; p < n; ++p) {
        std::int32_t c = tree.firstChild(p);
        // firstChild must be negative exactly when there are no children. A failed ASSERT returns
        // from this helper only, and the calling test goes on.
        ASSERT_EQ(c >= 0, tree.childCount(p) > 0) << p;
        // child(p, k) answers by position and c by following nextSibling, and both must name the
        // same node at each step. After childCount(p) steps c has to be -1, so a chain that is too
        // long fails too.
        for (std::int32_t k = 0; k < tree.childCount(p); ++k, c = tree.nextSibling(c)) {
            ASSERT_EQ(tree.child(p, k), c) << p << " child " << k;
            ASSERT_EQ(tree.parent(c), p) << c;
            ASSERT_EQ(tree.row(c), k) << c;
            ASSERT_EQ(tree.depth(c), tree.depth(p) + 1) << c;
            ++linked;
        }
        ASSERT_EQ(c, -1) << "after the last child of " << p;
    }
    EXPECT_EQ(linked, n - 1);
    EXPECT_EQ(tree.parent(0), -1);
    EXPECT_EQ(tree.nextSibling(0), -1);
    EXPECT_EQ(tree.depth(0), 0);
}

} // namespace

// Shapes that store their fields outside the narrow columns: long lists of
// children mixed with subtrees, more namespaces than a byte numbers, spans and
// line counts past 16 and 8 bits, a long element name, nesting past 65535.
TEST(XmlTree, WideShapesKeepEveryField) {
    // Multiples of 7 give a small subtree, other multiples of 5 a text, the rest an empty element.
    // Each 300th k, from 0 to 2700, adds an element with its own namespace, ten in all. Texts are
    // never neighbours, so they stay separate nodes.
    std::string doc = "<r>";
    for (int k = 0; k < 3000; ++k) {
        if (k % 7 == 0) doc += "<s><t/>x<u><v/></u></s>";
        else if (k % 5 == 0) doc += "text" + std::to_string(k);
        else doc += "<a/>";
        if (k % 300 == 0) doc += "<n:e xmlns:n=\"urn:ns" + std::to_string(k) + "\"/>";
    }
    for (int k = 0; k < 300; ++k) doc += "<d xmlns=\"urn:d" + std::to_string(k) + "\"/>";
    const std::string longName(300, 'N');
    doc += "<" + longName + " k=\"v\">" + std::string(70000, 'y') + "</" + longName + ">";
    doc += "<lines>" + std::string(300, '\n') + "<last/></lines></r>";
    const XmlTree tree = XmlTree::parse(doc);
    expectConsistentLinks(tree);

    // Both counters follow document order, so a URI mixed up with another shows at its node: the
    // third n:e must carry urn:ns600.
    std::int32_t d = 0, shown = 0;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(tree.size()); ++i) {
        if (tree.name(i) == "d") {
            EXPECT_EQ(tree.namespaceUri(i), "urn:d" + std::to_string(d++)) << i;
        }
        if (tree.name(i) == "n:e") {
            EXPECT_EQ(tree.namespaceUri(i), "urn:ns" + std::to_string(300 * shown++)) << i;
        }
    }
    EXPECT_EQ(d, 300);
    EXPECT_EQ(shown, 10);

    const std::int32_t big = find(tree, longName);
    EXPECT_EQ(tree.name(big), longName);
    EXPECT_EQ(tree.attribute(big, "k"), "v");
    const XmlSpan s = tree.span(big);
    EXPECT_EQ(s.begin, doc.find("<" + longName));
    EXPECT_EQ(s.end, doc.find("<lines>"));
    EXPECT_EQ(tree.span(tree.firstChild(big)).end - tree.span(tree.firstChild(big)).begin, 70000u);
    const XmlSpan lines = tree.span(find(tree, "lines"));
    EXPECT_EQ(lines.lastLine - lines.firstLine, 300u);
    EXPECT_EQ(tree.span(0).end, doc.size());
    EXPECT_EQ(tree.span(find(tree, "last")).firstLine, 301u);
    EXPECT_EQ(tree.caption(static_cast<std::int32_t>(tree.size()) - 1), "last");

    // Nesting past 16 bits, each level with a leaf beside the next one.
    const int depth = 70000;
    std::string deep;
    for (int k = 0; k < depth; ++k) deep += "<a>";
    // The a elements take indices 0 to 69999; the b leaves follow from the inside out, since each
    // b stands after the nested a. Index 70000 is therefore the b inside the innermost a, at depth
    // 70000.
    for (int k = 0; k < depth; ++k) deep += "<b/></a>";
    const XmlTree nested = XmlTree::parse(deep);
    expectConsistentLinks(nested);
    ASSERT_EQ(nested.size(), 2u * depth);
    EXPECT_EQ(nested.depth(depth), depth);  // the innermost <b/>
    EXPECT_EQ(nested.span(0).end, deep.size());
}
