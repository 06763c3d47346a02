#include "update/Release.h"

#include "update/Download.h"

namespace kivora {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number of 1 to maxDigits digits without sign or leading zero ("0" itself only
// when zeroAllowed); nothing otherwise. maxDigits stays below 20, so the value fits.
std::optional<std::uint64_t> parseDecimal(std::string_view text, std::size_t maxDigits, bool zeroAllowed) {
    if (text.empty() || text.size() > maxDigits) return std::nullopt;
    if (text[0] == '0' && (text.size() > 1 || !zeroAllowed)) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (!isDigit(c)) return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

// Splits bytes into lines ending in LF or CR LF; the last line may end without. Nothing
// when there are not exactly three or a line holds a CR anywhere else.
std::optional<std::array<std::string_view, 3>> threeLines(std::string_view bytes) {
    std::array<std::string_view, 3> lines;
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        if (count == lines.size()) return std::nullopt;  // a fourth line
        std::size_t end = bytes.find('\n', pos);
        const std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(pos, end - pos);
        if (end < bytes.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find('\r') != std::string_view::npos) return std::nullopt;
        lines[count++] = line;
        pos = next;
    }
    if (count != lines.size()) return std::nullopt;
    return lines;
}

} // namespace

std::optional<std::string> decodeHex(std::string_view hex, std::size_t byteCount) {
    if (hex.size() != 2 * byteCount) return std::nullopt;
    std::string raw(byteCount, '\0');
    for (std::size_t i = 0; i < byteCount; ++i) {
        const int high = hexDigit(hex[2 * i]);
        const int low = hexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        raw[i] = static_cast<char>(high * 16 + low);
    }
    return raw;
}

std::optional<std::array<std::uint32_t, 3>> parseVersion(std::string_view text) {
    const std::size_t dot = text.find('.');
    const std::size_t dash = dot == std::string_view::npos ? dot : text.find('-', dot + 1);
    if (dash == std::string_view::npos) return std::nullopt;
    const std::string_view parts[3] = {text.substr(0, dot), text.substr(dot + 1, dash - dot - 1),
                                       text.substr(dash + 1)};
    std::array<std::uint32_t, 3> numbers{};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto number = parseDecimal(parts[i], 9, true);
        if (!number) return std::nullopt;
        numbers[i] = static_cast<std::uint32_t>(*number);
    }
    return numbers;
}

std::optional<int> compareVersions(std::string_view a, std::string_view b) {
    const auto left = parseVersion(a);
    const auto right = parseVersion(b);
    if (!left || !right) return std::nullopt;
    for (std::size_t i = 0; i < 3; ++i)
        if ((*left)[i] != (*right)[i]) return (*left)[i] < (*right)[i] ? -1 : 1;
    return 0;
}

std::optional<ReleaseManifest> parseManifest(std::string_view bytes) {
    const auto lines = threeLines(bytes);
    if (!lines) return std::nullopt;
    ReleaseManifest manifest;
    bool seenVersion = false, seenSize = false, seenSha256 = false;
    for (const std::string_view line : *lines) {
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) return std::nullopt;  // also a blank line
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (key == "version" && !seenVersion) {
            if (!parseVersion(value)) return std::nullopt;
            manifest.version.assign(value);
            seenVersion = true;
        } else if (key == "size" && !seenSize) {
            // Ten digits hold every size up to the limit; longer is refused before converting.
            const auto size = parseDecimal(value, 10, false);
            if (!size || *size > kMaxInstallerBytes) return std::nullopt;
            manifest.size = static_cast<std::size_t>(*size);
            seenSize = true;
        } else if (key == "sha256" && !seenSha256) {
            auto digest = decodeHex(value, 32);
            if (!digest) return std::nullopt;
            manifest.sha256 = std::move(*digest);
            seenSha256 = true;
        } else {
            return std::nullopt;  // an unknown or repeated key
        }
    }
    return manifest;  // three lines, three different known keys: all of them are there
}

} // namespace kivora
