/*
 * Checks the way from a UBL invoice to JSON text from the bottom up: how JsonWriter escapes one
 * string, how it nests objects and arrays, what modelJson makes of an invoice read from XML, and
 * how dumpModelFile treats files on disk. JSON outputs are compared as whole texts, so key order,
 * the two-space indent and the final newline are all fixed here. The last test writes its input
 * files to a folder under the system's temporary directory and removes it at the end.
 */
#include "invoice/ModelJson.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

using namespace kivora;

TEST(JsonWriter, EscapesQuotesBackslashesControlsAndBrokenUtf8) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\dir", "\"C:\\\\dir\""},
        {"a\nb\tc\rd", "\"a\\nb\\tc\\rd\""},
        {std::string("nul\0x", 5), "\"nul\\u0000x\""},
        {"\x01\x1f\b\f", "\"\\u0001\\u001f\\b\\f\""},
        {"</script> & <", "\"</script> & <\""},
        {"\xCE\xB1\xCE\xB2 \xD0\x96 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xF0\x9F\x98\x80", "\"\xCE\xB1\xCE\xB2 \xD0\x96 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xF0\x9F\x98\x80\""},
        {"bad \xFF byte, cut \xC3", "\"bad \xEF\xBF\xBD byte, cut \xEF\xBF\xBD\""},
        {"overlong \xC0\xAF", "\"overlong \xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const auto& [text, json] : cases) {
        std::string out;
        JsonWriter::appendString(out, text);
        EXPECT_EQ(out, json);
    }
}

TEST(JsonWriter, DropsEmptyMembersButKeepsArrayEntries) {
    std::string out;
    JsonWriter w(out);
    w.beginObject();
    // An object that holds nothing but an empty object counts as empty too, so neither name
    // reaches the output.
    w.beginObject("empty");
    w.beginObject("nested empty");
    w.end();
    w.end();
    w.beginArray("none");
    w.end();
    w.member("a", "1");
    w.beginObject("group");
    w.beginArray("list");
    // An unnamed empty object in an array stays as {}, since dropping it would shift the position
    // of the entry after it.
    w.beginObject();
    w.end();
    w.beginObject();
    w.member("b", "2");
    w.end();
    w.end();
    w.end();
    w.beginArray("texts");
    w.element("x");
    w.element("y");
    w.end();
    // Closes the root. The writer puts no newline after it, unlike modelJson, whose expected text
    // ends with one.
    w.end();
    EXPECT_EQ(out,
              "{\n"
              "  \"a\": \"1\",\n"
              "  \"group\": {\n"
              "    \"list\": [\n"
              "      {},\n"
              "      {\n"
              "        \"b\": \"2\"\n"
              "      }\n"
              "    ]\n"
              "  },\n"
              "  \"texts\": [\n"
              "    \"x\",\n"
              "    \"y\"\n"
              "  ]\n"
              "}");
}

TEST(ModelJson, WritesTheSemanticTreeShape) {
    // ProfileID precedes ID here but lands in BG-2 after BT-22, so the output does not follow the
    // document's order. Delivery and InvoicePeriod meet in BG-13. Terms that can repeat are arrays
    // even with one entry, such as BT-22. The second PaymentMeans has no account and so gets no
    // BG-17, and BaseQuantity has no unitCode, so BT-149 holds a value alone.
    const std::string xml =
        "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\""
        " xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\""
        " xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">"
        "<cbc:ProfileID>P</cbc:ProfileID><cbc:ID>INV-12</cbc:ID><cbc:Note>say \"hi\"</cbc:Note>"
        "<cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode>"
        "<cac:AccountingSupplierParty><cac:Party><cbc:EndpointID schemeID=\"0208\">0123</cbc:EndpointID>"
        "<cac:PartyIdentification><cbc:ID>7</cbc:ID></cac:PartyIdentification>"
        "<cac:PostalAddress><cac:Country><cbc:IdentificationCode>BE</cbc:IdentificationCode></cac:Country></cac:PostalAddress>"
        "</cac:Party></cac:AccountingSupplierParty>"
        "<cac:Delivery><cbc:ActualDeliveryDate>2024-01-02</cbc:ActualDeliveryDate></cac:Delivery>"
        "<cac:InvoicePeriod><cbc:StartDate>2024-01-01</cbc:StartDate></cac:InvoicePeriod>"
        "<cac:PaymentMeans><cbc:PaymentMeansCode>30</cbc:PaymentMeansCode>"
        "<cac:PayeeFinancialAccount><cbc:ID>BE71096123456769</cbc:ID></cac:PayeeFinancialAccount></cac:PaymentMeans>"
        "<cac:PaymentMeans><cbc:PaymentMeansCode>10</cbc:PaymentMeansCode></cac:PaymentMeans>"
        "<cac:TaxTotal><cbc:TaxAmount currencyID=\"EUR\">21</cbc:TaxAmount></cac:TaxTotal>"
        "<cac:LegalMonetaryTotal><cbc:PayableAmount currencyID=\"EUR\">121</cbc:PayableAmount></cac:LegalMonetaryTotal>"
        "<cac:InvoiceLine><cbc:ID>1</cbc:ID><cbc:InvoicedQuantity unitCode=\"C62\">1</cbc:InvoicedQuantity>"
        "<cac:Price><cbc:PriceAmount currencyID=\"EUR\">100</cbc:PriceAmount><cbc:BaseQuantity>1</cbc:BaseQuantity></cac:Price>"
        "</cac:InvoiceLine></Invoice>";
    const XmlTree tree = XmlTree::parse(xml);
    EXPECT_EQ(modelJson(readInvoice(tree)),
              R"({
  "BT-1": "INV-12",
  "BT-5": "EUR",
  "BT-22": [
    "say \"hi\""
  ],
  "BG-2": {
    "BT-23": "P"
  },
  "BG-4": {
    "BT-29": [
      {
        "value": "7"
      }
    ],
    "BT-34": {
      "value": "0123",
      "scheme": "0208"
    },
    "BG-5": {
      "BT-40": "BE"
    }
  },
  "BG-13": {
    "BT-72": "2024-01-02",
    "BG-14": {
      "BT-73": "2024-01-01"
    }
  },
  "BG-16": [
    {
      "BT-81": "30",
      "BG-17": [
        {
          "BT-84": "BE71096123456769"
        }
      ]
    },
    {
      "BT-81": "10"
    }
  ],
  "BG-22": {
    "BT-110": {
      "value": "21",
      "currency": "EUR"
    },
    "BT-115": {
      "value": "121",
      "currency": "EUR"
    }
  },
  "BG-25": [
    {
      "BT-126": "1",
      "BT-129": {
        "value": "1",
        "unit": "C62"
      },
      "BG-29": {
        "BT-146": {
          "value": "100",
          "currency": "EUR"
        },
        "BT-149": {
          "value": "1"
        }
      }
    }
  ]
}
)");
}

TEST(ModelJson, DumpModelFileRefusesWhatIsNotAnInvoice) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kivora-dump-model-test";
    std::filesystem::create_directories(dir);
    // The stream is a temporary, destroyed at the end of its statement, so the bytes are flushed
    // and the file closed before the path is handed on to be read.
    const auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    };
    // Other exception types are not caught and fail the test. The text for no error contains none
    // of the strings searched for below, so a file that is wrongly accepted fails its check.
    const auto message = [](const std::filesystem::path& file) -> std::string {
        try {
            dumpModelFile(file);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "(no error)";
    };
    EXPECT_NE(message(write("other.xml", "<Order xmlns=\"urn:x\"/>")).find("not a UBL invoice or credit note"),
              std::string::npos);
    EXPECT_NE(message(write("broken.xml", "<Invoice><ID>")).find("broken.xml: "), std::string::npos);
    EXPECT_NE(message(dir / "missing.xml").find("missing.xml"), std::string::npos);
    const std::string ok = dumpModelFile(write(
        "ok.xml", "<CreditNote xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2\"/>"));
    // The root element alone makes it a credit note. With no terms in it every member is dropped,
    // which leaves the empty root object and a newline.
    EXPECT_EQ(ok, "{}\n");
    std::filesystem::remove_all(dir);
}
