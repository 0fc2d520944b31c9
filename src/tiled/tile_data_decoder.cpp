// tile_data_decoder.cpp: CSV and base64 parsing, and zlib/gzip/zstd decompression into an exact-size buffer.
// Every decoder checks the length it produces against the cell count, so short or long data is an error,
// never a read past the end or a silently partial layer.
#include "tiled/tile_data_decoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <zlib.h>
#include <zstd.h>

namespace tiled
{
namespace
{

bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

std::string CountMismatch(std::size_t got, std::size_t expected, const char* unit)
{
    return "holds " + std::to_string(got) + " " + unit + ", expected " + std::to_string(expected);
}

// Whitespace is skipped anywhere, even inside a number, as the editor's own reader does.
std::vector<TileInstance> DecodeCsv(std::string_view text, std::size_t cellCount)
{
    std::vector<TileInstance> cells;
    // Every cell takes at least one digit and a comma, so a short text never reserves a huge layer.
    cells.reserve(std::min(cellCount, text.size() / 2 + 1));
    std::uint64_t value = 0;
    bool inNumber = false;
    for (const char c : text)
    {
        if (IsXmlSpace(c)) continue;
        if (c >= '0' && c <= '9')
        {
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
            if (value > std::numeric_limits<std::uint32_t>::max()) throw TileDataError("CSV value out of range");
            inNumber = true;
            continue;
        }
        if (c != ',') throw TileDataError(std::string("unexpected character '") + c + "' in CSV data");
        if (!inNumber) throw TileDataError("empty value in CSV data");
        if (cells.size() == cellCount) throw TileDataError("CSV data holds more cells than expected");
        cells.push_back(DecodeGid(static_cast<std::uint32_t>(value)));
        value = 0;
        inNumber = false;
    }
    if (inNumber)
    {
        if (cells.size() == cellCount) throw TileDataError("CSV data holds more cells than expected");
        cells.push_back(DecodeGid(static_cast<std::uint32_t>(value)));
    }
    if (cells.size() != cellCount) throw TileDataError("CSV data " + CountMismatch(cells.size(), cellCount, "cells"));
    return cells;
}

constexpr std::array<std::int8_t, 256> MakeBase64Table()
{
    std::array<std::int8_t, 256> table{};
    for (auto& entry : table) entry = -1;
    constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr std::array<std::int8_t, 256> kBase64Table = MakeBase64Table();

// The sextets of four characters as one 24-bit group; negative when one of them is not a base64 digit.
std::int32_t FourSextets(const unsigned char* at)
{
    const int a = kBase64Table[at[0]], b = kBase64Table[at[1]], c = kBase64Table[at[2]], d = kBase64Table[at[3]];
    if ((a | b | c | d) < 0) return -1;
    return std::int32_t(a) << 18 | std::int32_t(b) << 12 | std::int32_t(c) << 6 | std::int32_t(d);
}

// Writes what fits of the group's three bytes at `decoded`.
void PutGroup(std::uint32_t group, unsigned char* out, std::size_t decoded, std::size_t capacity)
{
    for (std::size_t k = 0; k < 3 && decoded + k < capacity; ++k)
        out[decoded + k] = static_cast<unsigned char>(group >> (16 - 8 * k));
}

// Standard base64 with '=' padding; whitespace anywhere is skipped. Writes the first `capacity` bytes to `out` and
// returns how many bytes the text holds, so a caller can count without a buffer (null, 0). Four characters become
// three bytes at a time; whitespace, padding and the text's last group go one character at a time.
std::size_t DecodeBase64(std::string_view text, unsigned char* out, std::size_t capacity)
{
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = at + text.size();
    std::size_t decoded = 0;
    std::uint32_t accumulator = 0;
    int bits = 0;
    std::size_t padding = 0;
    while (at < end)
    {
        const std::int32_t group = bits == 0 && padding == 0 && end - at >= 4 ? FourSextets(at) : -1;
        if (group >= 0)
        {
            PutGroup(std::uint32_t(group), out, decoded, capacity);
            decoded += 3;
            at += 4;
            continue;
        }
        const char c = static_cast<char>(*at++);
        if (IsXmlSpace(c)) continue;
        if (c == '=')
        {
            ++padding;
            continue;
        }
        const std::int8_t sextet = kBase64Table[static_cast<unsigned char>(c)];
        if (sextet < 0 || padding > 0) throw TileDataError("invalid base64 data");
        accumulator = (accumulator << 6) | static_cast<std::uint32_t>(sextet);
        bits += 6;
        if (bits < 8) continue;
        bits -= 8;
        if (decoded < capacity) out[decoded] = static_cast<unsigned char>((accumulator >> bits) & 0xFFu);
        ++decoded;
    }
    if (padding > 2 || bits >= 6) throw TileDataError("truncated base64 data");
    return decoded;
}

std::vector<unsigned char> DecodeBase64(std::string_view text)
{
    std::vector<unsigned char> bytes(text.size() / 4 * 3 + 3);
    bytes.resize(DecodeBase64(text, bytes.data(), bytes.size()));
    return bytes;
}

// One decompressor of each kind per thread, reset for every layer and chunk: an infinite map holds thousands of
// small chunks, and setting up zlib's window or a zstd context costs more than inflating one of them.
class Inflater
{
  public:
    Inflater()
    {
        // 15 window bits plus 32: accept both zlib and gzip headers, as the editor does for either name.
        ready = inflateInit2(&stream, 15 + 32) == Z_OK;
    }
    ~Inflater()
    {
        if (ready) inflateEnd(&stream);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    z_stream& Reset()
    {
        if (!ready || inflateReset(&stream) != Z_OK) throw TileDataError("cannot start zlib decompression");
        return stream;
    }

  private:
    z_stream stream{};
    bool ready = false;
};

z_stream& ReusedInflater()
{
    thread_local Inflater inflater;
    return inflater.Reset();
}

ZSTD_DCtx* ReusedZstdContext()
{
    thread_local const std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> context(ZSTD_createDCtx(), ZSTD_freeDCtx);
    if (!context) throw TileDataError("cannot start zstd decompression");
    return context.get();
}

// Called before the cells are allocated.
void CheckInflatable(const std::vector<unsigned char>& input, std::size_t expected)
{
    if (expected > std::numeric_limits<uInt>::max() || input.size() > std::numeric_limits<uInt>::max())
        throw TileDataError("tile data too large to decompress");
    // Deflate expands at most 1032-fold, so shorter input cannot fill the layer; refuse before allocating it.
    constexpr std::size_t kMaxDeflateRatio = 1032;
    if (expected > (input.size() + 64) * kMaxDeflateRatio)
        throw TileDataError("compressed data is too short for " + std::to_string(expected) + " bytes");
}

void InflateExact(const std::vector<unsigned char>& input, unsigned char* output, std::size_t expected)
{
    z_stream& stream = ReusedInflater();
    stream.next_in = const_cast<unsigned char*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = output;
    stream.avail_out = static_cast<uInt>(expected);
    const int status = inflate(&stream, Z_FINISH);
    const std::size_t produced = expected - stream.avail_out;
    if (status == Z_STREAM_END && produced == expected) return;
    if (status == Z_STREAM_END) throw TileDataError("compressed data " + CountMismatch(produced, expected, "bytes"));
    if (stream.avail_out == 0)
        throw TileDataError("compressed data does not end after the expected " + std::to_string(expected) + " bytes");
    throw TileDataError("compressed data is corrupt or truncated");
}

// Called before the cells are allocated.
void CheckZstdSize(const std::vector<unsigned char>& input, std::size_t expected)
{
    const unsigned long long declared = ZSTD_getFrameContentSize(input.data(), input.size());
    if (declared == ZSTD_CONTENTSIZE_ERROR) throw TileDataError("zstd data is corrupt");
    if (declared != ZSTD_CONTENTSIZE_UNKNOWN && declared != expected)
        throw TileDataError("zstd data " + CountMismatch(static_cast<std::size_t>(declared), expected, "bytes"));
}

void ZstdExact(const std::vector<unsigned char>& input, unsigned char* output, std::size_t expected)
{
    const std::size_t produced = ZSTD_decompressDCtx(ReusedZstdContext(), output, expected, input.data(), input.size());
    if (ZSTD_isError(produced)) throw TileDataError(std::string("zstd data: ") + ZSTD_getErrorName(produced));
    if (produced != expected) throw TileDataError("zstd data " + CountMismatch(produced, expected, "bytes"));
}

// The layer's bytes are written into the cells' own memory and widened into cells from the last one back, so they
// are never held beside the cells: cell i overwrites only the bytes of gid i (read just before) and of later gids.
static_assert(sizeof(TileInstance) >= 4 && std::is_trivially_copyable_v<TileInstance>);

class CellsInPlace
{
  public:
    explicit CellsInPlace(std::size_t cellCount) : cells(cellCount)
    {
    }
    unsigned char* Bytes()
    {
        return reinterpret_cast<unsigned char*>(cells.data());
    }
    std::size_t ByteCount() const
    {
        return cells.size() * 4;
    }
    std::vector<TileInstance> Widen()
    {
        const unsigned char* bytes = Bytes();
        for (std::size_t i = cells.size(); i-- > 0;)
        {
            const unsigned char* b = bytes + i * 4;
            const std::uint32_t raw = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                      static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
            cells[i] = DecodeGid(raw);
        }
        return std::move(cells);
    }

  private:
    std::vector<TileInstance> cells;
};

std::string_view TrimXmlSpace(std::string_view text)
{
    while (!text.empty() && IsXmlSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsXmlSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Base64 as editors write it, one line of exactly the layer's bytes: sixteen characters are three cells, decoded
// straight into them. False (and nothing kept) for text laid out any other way; the byte-wise decode takes that.
bool CellsFromCompactBase64(std::string_view text, std::vector<TileInstance>& cells)
{
    text = TrimXmlSpace(text);
    if (text.size() != (cells.size() * 4 + 2) / 3 * 4) return false;
    const std::size_t wholeBlocks = cells.size() / 3;
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t block = 0; block < wholeBlocks; ++block, at += 16)
    {
        const std::int32_t g0 = FourSextets(at), g1 = FourSextets(at + 4), g2 = FourSextets(at + 8),
                           g3 = FourSextets(at + 12);
        if ((g0 | g1 | g2 | g3) < 0) return false;
        const auto u0 = std::uint32_t(g0), u1 = std::uint32_t(g1), u2 = std::uint32_t(g2), u3 = std::uint32_t(g3);
        // Twelve little-endian bytes b0..b11: g0 holds b0 b1 b2, g1 b3 b4 b5, g2 b6 b7 b8, g3 b9 b10 b11.
        const std::uint32_t raw0 = (u0 >> 16) | (u0 >> 8 & 0xFFu) << 8 | (u0 & 0xFFu) << 16 | (u1 >> 16) << 24;
        const std::uint32_t raw1 = (u1 >> 8 & 0xFFu) | (u1 & 0xFFu) << 8 | (u2 >> 16) << 16 | (u2 >> 8 & 0xFFu) << 24;
        const std::uint32_t raw2 = (u2 & 0xFFu) | (u3 >> 16) << 8 | (u3 >> 8 & 0xFFu) << 16 | (u3 & 0xFFu) << 24;
        cells[block * 3] = DecodeGid(raw0);
        cells[block * 3 + 1] = DecodeGid(raw1);
        cells[block * 3 + 2] = DecodeGid(raw2);
    }
    const std::size_t tailCells = cells.size() - wholeBlocks * 3;
    if (tailCells == 0) return true;
    unsigned char tail[8]{};
    const std::size_t tailText = text.size() - wholeBlocks * 16;
    if (DecodeBase64(text.substr(wholeBlocks * 16, tailText), tail, sizeof tail) != tailCells * 4) return false;
    for (std::size_t i = 0; i < tailCells; ++i)
        cells[wholeBlocks * 3 + i] =
            DecodeGid(std::uint32_t(tail[i * 4]) | std::uint32_t(tail[i * 4 + 1]) << 8 |
                      std::uint32_t(tail[i * 4 + 2]) << 16 | std::uint32_t(tail[i * 4 + 3]) << 24);
    return true;
}

std::vector<TileInstance> CellsFromBase64(std::string_view text, std::size_t cellCount)
{
    if (cellCount * 4 > text.size() / 4 * 3 + 3) // too short to fill the layer: count, and refuse before allocating
    {
        const std::size_t decoded = DecodeBase64(text, nullptr, 0);
        throw TileDataError("base64 data " + CountMismatch(decoded, cellCount * 4, "bytes"));
    }
    std::vector<TileInstance> compact(cellCount);
    if (CellsFromCompactBase64(text, compact)) return compact;
    CellsInPlace cells(cellCount);
    const std::size_t capacity = cells.ByteCount();
    const std::size_t decoded = DecodeBase64(text, cells.Bytes(), capacity);
    if (decoded != capacity) throw TileDataError("base64 data " + CountMismatch(decoded, capacity, "bytes"));
    return cells.Widen();
}

} // namespace

std::vector<TileInstance> DecodeTileData(std::string_view text, TileEncoding encoding, TileCompression compression,
                                         std::size_t cellCount)
{
    if (encoding == TileEncoding::Csv) return DecodeCsv(text, cellCount);
    if (compression == TileCompression::None) return CellsFromBase64(text, cellCount);
    const std::vector<unsigned char> compressed = DecodeBase64(text);
    if (compression == TileCompression::Zstd) CheckZstdSize(compressed, cellCount * 4);
    else CheckInflatable(compressed, cellCount * 4);
    CellsInPlace cells(cellCount);
    if (compression == TileCompression::Zstd) ZstdExact(compressed, cells.Bytes(), cells.ByteCount());
    else InflateExact(compressed, cells.Bytes(), cells.ByteCount());
    return cells.Widen();
}

} // namespace tiled
