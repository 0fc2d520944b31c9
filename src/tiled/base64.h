// base64.h: bytes written as base64 text, the way map files store tile data. Reading base64 is the tile data
// decoder's (tile_data_decoder.h), which writes the bytes straight into a layer's cells.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tiled
{

// Standard base64 with '=' padding, no line breaks.
std::string EncodeBase64(std::span<const unsigned char> bytes);

inline std::string EncodeBase64(std::string_view bytes)
{
    return EncodeBase64(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

} // namespace tiled
