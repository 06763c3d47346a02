#include "editing/XmlEscape.h"

#include <gtest/gtest.h>

using namespace kivora;

TEST(XmlEscape, TextAndAttributeValues) {
    EXPECT_EQ(escapeXmlText("Smith & Sons <B.V.> \"best\" 'x'"), "Smith &amp; Sons &lt;B.V.&gt; \"best\" 'x'");
    EXPECT_EQ(escapeXmlAttribute("a\"b&c<d>"), "a&quot;b&amp;c&lt;d&gt;");
    // A line break typed or pasted into a box stays on the one line.
    EXPECT_EQ(escapeXmlText("a\r\nb"), "a&#13;&#10;b");
    // Already escaped text is escaped again: the box shows the text, not its XML.
    EXPECT_EQ(escapeXmlText("&amp;"), "&amp;amp;");
    EXPECT_EQ(escapeXmlText("Café €"), "Café €");
}
