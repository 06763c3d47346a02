#pragma once
// Base64 (RFC 4648) decoding as the attachment extraction needs it.

#include <string>
#include <string_view>

namespace kivora {

// Decodes Base64 text leniently: the alphabet is A-Z, a-z, 0-9, '+' and '/';
// every other character (blanks and tabs of indented lines, stray characters)
// is skipped, and the first '=' ends the data. A final incomplete group gives
// the bytes it completes, as if the text were padded with '=' to a multiple
// of four characters; a lone trailing character gives nothing.
std::string decodeBase64Lenient(std::string_view text);

// The same decoding over text that comes in pieces (the lines of a payload):
// a group of four may straddle two pieces.
class Base64Decoder {
public:
    // Appends the bytes the piece completes to out (out grows only by those
    // bytes: reserve room beforehand to decode without reallocating).
    void feed(std::string_view piece, std::string& out);
    // Appends what the last, incomplete group gives.
    void finish(std::string& out);
    bool ended() const { return ended_; }

private:
    unsigned acc_ = 0;
    int have_ = 0;  // sextets in acc_
    bool ended_ = false;
};

} // namespace kivora
