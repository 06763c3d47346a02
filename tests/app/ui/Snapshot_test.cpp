// The --dump snapshot against Qt's own JSON writer, which wrote the dump before
// it was streamed: the same text for any bytes, and the indented layout as Qt
// lays out the same JSON.
#include "app/ui/Snapshot.h"

#include "../../WindowTest.h"
#include "base/JsonStream.h"
#include "base/ui/Controls.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <random>

using namespace kivora;

namespace {

std::string streamed(const std::function<void(JsonStream&)>& value) {
    std::string out;
    JsonStream w(JsonStream::Layout::Compact, JsonStream::toString(out));
    w.beginArray();
    value(w);
    w.endArray();
    w.finish();
    return out;
}

std::string byQt(const QString& text) {
    return QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).toStdString() + "\n";
}

// Random strings over the bytes or code units where the escaping and the
// decoding of broken text can go wrong.
template <class Unit>
std::vector<std::basic_string<Unit>> randomTexts(const std::vector<Unit>& alphabet, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::basic_string<Unit>> texts;
    for (int n = 0; n < 3000; ++n) {
        std::basic_string<Unit> s(random() % 12, Unit());
        for (auto& u : s) u = alphabet[random() % alphabet.size()];
        texts.push_back(s);
    }
    return texts;
}

class SnapshotTest : public kivora::testing::WindowTest {
protected:
    SnapshotTest() : WindowTest("snapshot") {}

    std::string snapshot(JsonStream::Layout layout) {
        std::string out;
        JsonStream w(layout, JsonStream::toString(out));
        writeWindowSnapshot(*form_, *prompts_, w);
        w.finish();
        return out;
    }
};

} // namespace

TEST(SnapshotText, Utf8ComesOutAsQtWritesWhatFromUtf8Reads) {
    const std::vector<char> bytes = {'\0', '\x01', '\x1F', '"', '\\', 'a', '\x7F', '\x80', '\xBF', '\xC0', '\xC2',
                                     '\xC3', '\xA9', '\xE2', '\x82', '\xAC', '\xED', '\xA0', '\xEF', '\xBB', '\xF0',
                                     '\x9F', '\x98', '\xF4', '\x8F', '\x90', '\xF5', '\xFF'};
    auto texts = randomTexts(bytes, 15);
    for (std::string s : {"\xEF\xBB\xBF", "\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBF\"q\"", "a\xEF\xBB\xBF", "\xEF\xBB"})
        texts.push_back(s);
    for (const std::string& s : texts)
        ASSERT_EQ(streamed([&](JsonStream& w) { writeShownText(w, s); }), byQt(fromUtf8(s)))
            << ::testing::PrintToString(s);
}

TEST(SnapshotText, Utf16ComesOutAsQtWritesIt) {
    const std::vector<char16_t> units = {0x0, 0x9, 0x1F, '"', '\\', 'a', 0x7F, 0xE9, 0x20AC, 0xD800,
                                         0xDBFF, 0xDC00, 0xDFFF, 0xFEFF, 0xFFFD, 0xFFFF};
    for (const std::u16string& s : randomTexts(units, 16)) {
        const QString text(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
        ASSERT_EQ(streamed([&](JsonStream& w) { w.string(std::u16string_view(s)); }), byQt(text));
    }
}

// Indented, the snapshot is what Qt's writer makes of the same JSON; compact,
// it is the same JSON. The document has texts to escape in the tree, the lines
// and the fields, and a PDF whose snapshot is an object.
TEST_F(SnapshotTest, IndentedIsQtsLayoutAndCompactTheSameJson) {
    const std::string sample = kivora::testing::readFile(std::string(KIVORA_FIXTURES) + "/../../samples/invoice-with-pdf.xml");
    ASSERT_FALSE(sample.empty());
    std::string tricky = sample;
    const std::string name = "<cbc:Name>Brouwerij De Drie Linden BV</cbc:Name>";
    const auto at = tricky.find(name);
    ASSERT_NE(at, std::string::npos);
    tricky.replace(at, name.size(), "<cbc:Name>Brouwerij \"De\" \\Drie\\ &#9;Linden&#13; \xF0\x9F\x8D\xBA BV</cbc:Name>");

    for (const std::string& doc : {sample, tricky}) {
        makeForm(write("doc.xml", doc));
        const std::string indented = snapshot(JsonStream::Layout::Indented);
        const std::string compact = snapshot(JsonStream::Layout::Compact);
        QJsonParseError error;
        const QJsonDocument parsed = QJsonDocument::fromJson(QByteArray::fromStdString(indented), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        EXPECT_EQ(parsed.toJson(QJsonDocument::Indented).toStdString(), indented);
        EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(compact)), parsed);
        EXPECT_EQ(compact.find('\n'), compact.size() - 1);

        const QJsonObject o = parsed.object();
        EXPECT_EQ(o["pdf"].toObject()["pageCount"].toInt(), 1);
        EXPECT_TRUE(o["errors"].toArray().isEmpty());
        EXPECT_EQ(o["Edit1"].toString(), fromUtf8(doc == sample ? "Brouwerij De Drie Linden BV"
                                                                : "Brouwerij \"De\" \\Drie\\ \tLinden\r \xF0\x9F\x8D\xBA BV"));
        EXPECT_GT(o["TreeView1"].toArray().size(), 100);
        form_->close();
        form_.reset();
    }
}
