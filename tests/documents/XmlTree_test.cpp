#include "documents/XmlTree.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace kivora;

namespace {

// The tree as (depth, caption) pairs in preorder.
std::vector<std::pair<int, std::string>> outline(std::string_view xml) {
    const XmlTree tree = XmlTree::parse(xml);
    std::vector<std::pair<int, std::string>> out;
    for (const auto& n : tree.nodes()) out.emplace_back(n.depth, n.caption);
    return out;
}

using Outline = std::vector<std::pair<int, std::string>>;

} // namespace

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
    EXPECT_EQ(outline("<?xml version=\"1.0\" encoding=\"windows-1252\"?><r>\x80\xE9</r>")[1].second,
              "#text \xE2\x82\xAC\xC3\xA9");
    const std::string utf16("\xFF\xFE<\0r\0>\0\xE9\0<\0/\0r\0>\0", 18);
    EXPECT_EQ(outline(utf16)[1].second, "#text \xC3\xA9");
}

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
    std::ofstream(marker) << "SECRET";
    const std::string xxe = "<!DOCTYPE r SYSTEM \"file://" + marker + "\" [<!ENTITY x SYSTEM \"file://" + marker +
                            "\">]><r>&x;</r>";
    const XmlTree t = XmlTree::parse(xxe);
    for (const auto& n : t.nodes()) EXPECT_EQ(n.caption.find("SECRET"), std::string::npos);

    // Deep nesting builds without recursion.
    const int depth = 200000;
    std::string deep;
    for (int k = 0; k < depth; ++k) deep += "<a>";
    for (int k = 0; k < depth; ++k) deep += "</a>";
    const XmlTree d = XmlTree::parse(deep);
    EXPECT_EQ(d.size(), static_cast<std::size_t>(depth));
    EXPECT_EQ(d.node(depth - 1).depth, depth - 1);
}
