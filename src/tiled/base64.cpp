// base64.cpp: three bytes to four characters, the last group padded with '='.
#include "tiled/base64.h"

#include <cstdint>

namespace tiled
{

// Packs each group of up to three bytes into a 24-bit number and writes its four 6-bit slices as
// alphabet characters. The text is sized (n + 2) / 3 * 4 and prefilled with '=', so a trailing
// single byte leaves two '=' and a trailing pair leaves one. For example, 4 bytes give 8
// characters ending "==", and empty input gives an empty string.
std::string EncodeBase64(std::span<const unsigned char> bytes)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text((bytes.size() + 2) / 3 * 4, '=');
    char* out = text.data();
    for (std::size_t i = 0; i < bytes.size(); i += 3, out += 4)
    {
        const std::size_t left = bytes.size() - i;
        std::uint32_t group = std::uint32_t{bytes[i]} << 16;
        if (left > 1) group |= std::uint32_t{bytes[i + 1]} << 8;
        if (left > 2) group |= bytes[i + 2];
        out[0] = kAlphabet[group >> 18 & 63];
        out[1] = kAlphabet[group >> 12 & 63];
        if (left > 1) out[2] = kAlphabet[group >> 6 & 63];
        if (left > 2) out[3] = kAlphabet[group & 63];
    }
    return text;
}

} // namespace tiled
