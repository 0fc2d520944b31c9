// tile_data_decoder.h: turns the text of a TMX <data> or <chunk> body (CSV, or base64 with optional zlib, gzip or
// zstd compression) into tile cells. The XML walk and the element-by-element <tile> form are in tmx_reader.cpp.
#pragma once

#include "tiled/map_runtime.h"

#include <cstddef>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace tiled
{

enum class TileEncoding
{
    Csv,
    Base64,
};

enum class TileCompression
{
    None,
    Zlib,
    Gzip,
    Zstd,
};

// What is wrong with the data, without file or element: the reader adds those.
class TileDataError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// Exactly cellCount cells in row-major order, or a TileDataError. Never allocates more than the cells need.
std::vector<TileInstance> DecodeTileData(std::string_view text, TileEncoding encoding, TileCompression compression,
                                         std::size_t cellCount);

} // namespace tiled
