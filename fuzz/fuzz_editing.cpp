// The party and attachment line edits on arbitrary document text and box text.
// Input: one byte choosing the box, the box text up to the first NUL, then the document.
#include "documents/DocumentText.h"
#include "editing/AttachmentBlock.h"
#include "editing/PartyEdit.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace kivora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int selector = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t nul = rest.find('\0');
    const std::string_view box = rest.substr(0, nul);
    const std::string_view document = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);

    DocumentText text;
    text.loadBytes(document);

    // The party boxes 1 … 10 (other numbers are refused by partyBoxOf), changed
    // from what their place holds; a second edit over the first one's result.
    const int number = selector % 12;
    (void)findPartyPlaces(text, (selector & 0x40) ? Party::Customer : Party::Supplier);
    (void)editPartyBox(text, number, std::string_view(), box);
    if (selector & 0x80) (void)editPartyBox(text, number, box, normaliseVatNumber(box));

    // The attachment: taken out, then a new one with the box text as its bytes
    // (text that does not parse is refused with the reader's message).
    try {
        if (selector & 0x20) (void)removeShownPdf(text);
        if (selector & 0x10) (void)replaceShownPdf(text, box.substr(0, 40), box);
    } catch (const std::runtime_error&) {
    }
    (void)text.toBytes();
    return 0;
}
