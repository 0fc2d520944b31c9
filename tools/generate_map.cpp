// generate_map.cpp: writes the game's maps, assets/maps/map.tmx and the cellar under it, with their external tileset
// and five PNG images.
// Pixel art is painted at 1/3 scale in one dusky palette and enlarged without smoothing; everything is seeded, so
// the output is the same on every run. Usage: generate_map [ASSETS_DIR] (default: ./assets, run from the repository
// root).
// Sections: palette and canvas; ground tiles; props; large pictures; tilesets; PNG and tile data encoding; the map
// layout; TMX text.
#include "tiled/base64.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>
#include <zlib.h>
#include <zstd.h>

namespace
{
//------------------------------------------------------------------------------------------------------------------
// Palette and canvas
//------------------------------------------------------------------------------------------------------------------

struct Rgba
{
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

// Splits a 24-bit 0xRRGGBB value into channels: bits 16 to 23 give red, 8 to 15 green and 0 to 7
// blue, and each uint8_t cast drops the higher bits. For example, 0x3e6b45 gives r=0x3e, g=0x6b,
// b=0x45, with alpha 255 unless one is passed.
constexpr Rgba Hex(std::uint32_t rgb, std::uint8_t alpha = 255)
{
    return {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), alpha};
}

// One twilight palette for everything, so tiles, props and canopy read as one world.
constexpr Rgba kOutline = Hex(0x1a1a22);
constexpr Rgba kGrassDark = Hex(0x2f4a34), kGrass = Hex(0x3e6b45), kGrassLight = Hex(0x5a8f53),
               kGrassTip = Hex(0x7fb069);
constexpr Rgba kDirtDark = Hex(0x6b4a34), kDirt = Hex(0x8a6445), kDirtLight = Hex(0xa88463);
constexpr Rgba kSand = Hex(0xc9b27c), kSandLight = Hex(0xe0cf9a);
constexpr Rgba kWaterDeep = Hex(0x1f4e6b), kWater = Hex(0x2f6f8f), kWaterLight = Hex(0x5fa8c0), kFoam = Hex(0xa9dde6);
constexpr Rgba kStoneDark = Hex(0x3b3a45), kStone = Hex(0x5c5b6b), kStoneLight = Hex(0x8a899a), kMoss = Hex(0x4f7a3e);
constexpr Rgba kBark = Hex(0x4a3222), kBarkLight = Hex(0x6e4a30);
constexpr Rgba kLeavesDark = Hex(0x1f3d2a), kLeaves = Hex(0x2e5c36), kLeavesLight = Hex(0x4a8a48);
constexpr Rgba kAmber = Hex(0xf2b84b), kPink = Hex(0xd9738f), kBone = Hex(0xe8e4d8), kRed = Hex(0xb8433a);
constexpr Rgba kIron = Hex(0x2c2c36);

// Every tile, prop and picture is painted on this 32-pixel grid. Enlarging by kScale later gives
// kCell = 32 * 3 = 96 map pixels per cell.
constexpr int kArtTile = 32; // painted tile size
constexpr int kScale = 3;    // enlargement: 96-pixel cells on the map

// Row-major RGBA buffer: the pixel at (x, y) is at index y * width + x, and pixels always holds
// width * height entries.
struct Canvas
{
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;
};

// The fill defaults to all-zero channels, so a fresh canvas is fully transparent. Props and
// pictures rely on this for their empty background.
Canvas MakeCanvas(int width, int height, Rgba fill = {})
{
    return {width, height, std::vector<Rgba>(std::size_t(width) * std::size_t(height), fill)};
}

// Writes outside the canvas are dropped without error. Painters therefore draw shapes that hang
// over the tile edge and are clipped, such as the brick at x = -16 in PaintBricks.
void Put(Canvas& canvas, int x, int y, Rgba color)
{
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return;
    canvas.pixels[std::size_t(y) * std::size_t(canvas.width) + std::size_t(x)] = color;
}

// Reads outside the canvas return a transparent pixel. Outline uses this so pixels on the border
// are compared against empty space instead of reading out of bounds.
Rgba At(const Canvas& canvas, int x, int y)
{
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return {};
    return canvas.pixels[std::size_t(y) * std::size_t(canvas.width) + std::size_t(x)];
}

// Deterministic per-pixel noise; unlike <random> distributions it is the same with every standard library.
std::uint32_t Hash(int x, int y, int seed)
{
    // The coordinates and seed are mixed with unsigned multiplications, which wrap modulo 2^32
    // with well-defined results, and then scrambled with xor-shifts. Negative inputs, such as
    // brick -1 in PaintBricks, become large unsigned values and still hash the same way on every
    // run.
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + std::uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

bool Chance(int x, int y, int seed, int percent)
{
    // Hash % 100 lies in 0..99, so percent 18 is true for the values 0..17, about 18 cells in 100.
    // A percent of 0 is never true and a percent of 100 is always true.
    return int(Hash(x, y, seed) % 100u) < percent;
}

void FillRect(Canvas& canvas, int x, int y, int w, int h, Rgba color)
{
    // A width or height of zero or less draws nothing, and clipping is left to Put.
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column) Put(canvas, column, row, color);
}

// Each pixel centre (x + 0.5, y + 0.5) is tested against the normalised ellipse equation. The
// loops reach one pixel past the bounding box so that truncation toward zero loses no edge pixels.
// For example, cx = 16 and rx = 11 scan x from 4 to 28. Pixel 5 has dx = (5.5 - 16) / 11 ≈ -0.95,
// so it is inside when its row is near cy.
void FillEllipse(Canvas& canvas, float cx, float cy, float rx, float ry, Rgba color)
{
    for (int y = int(cy - ry) - 1; y <= int(cy + ry) + 1; ++y)
    {
        for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; ++x)
        {
            const float dx = (float(x) + 0.5f - cx) / rx;
            const float dy = (float(y) + 0.5f - cy) / ry;
            if (dx * dx + dy * dy <= 1.0f) Put(canvas, x, y, color);
        }
    }
}

// A dark rim around every opaque pixel, the usual pixel-art outline for things standing on the ground.
void Outline(Canvas& canvas)
{
    // Neighbours are read from an unchanged copy. Without it, a rim pixel painted earlier in the
    // scan would count as opaque for the next pixel, and the outline would grow along rows and
    // columns instead of staying one pixel thick.
    const Canvas source = canvas;
    for (int y = 0; y < canvas.height; ++y)
    {
        for (int x = 0; x < canvas.width; ++x)
        {
            // Only fully transparent pixels can become outline. Translucent pixels, such as
            // shadows and lantern glow (alpha 60 or 90), are kept as they are. Because they are
            // not above 128, they also never cause a rim around themselves.
            if (At(source, x, y).a != 0) continue;
            const bool touches = At(source, x - 1, y).a > 128 || At(source, x + 1, y).a > 128 ||
                                 At(source, x, y - 1).a > 128 || At(source, x, y + 1).a > 128;
            if (touches) Put(canvas, x, y, kOutline);
        }
    }
}

// Copies every source pixel as it is, transparent ones included, with no blending. This only works
// because each sheet slot is still empty when its tile is blitted.
void Blit(Canvas& target, const Canvas& art, int left, int top)
{
    for (int y = 0; y < art.height; ++y)
        for (int x = 0; x < art.width; ++x) Put(target, left + x, top + y, At(art, x, y));
}

// Nearest-neighbour enlargement: each target pixel takes the source pixel at (x / factor, y /
// factor) using integer division. With factor 3, target columns 0, 1 and 2 all read source column
// 0 and column 3 reads column 1, so pixel edges stay sharp.
Canvas Enlarge(const Canvas& art, int factor)
{
    Canvas big = MakeCanvas(art.width * factor, art.height * factor);
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x) Put(big, x, y, At(art, x / factor, y / factor));
    return big;
}

//------------------------------------------------------------------------------------------------------------------
// Ground tiles (opaque, seamless)
//------------------------------------------------------------------------------------------------------------------

void PaintGrass(Canvas& c, int seed, int flowers)
{
    // The base texture splits Hash % 100 three ways: 0 to 11 dark, 12 to 79 mid and 80 to 99
    // light. The second Hash argument in the loops below only selects a separate stream of values
    // for each quantity.
    for (int y = 0; y < kArtTile; ++y)
    {
        for (int x = 0; x < kArtTile; ++x)
        {
            const std::uint32_t n = Hash(x, y, seed) % 100u;
            Put(c, x, y, n < 12 ? kGrassDark : n < 80 ? kGrass : kGrassLight);
        }
    }
    // Blade positions keep x in 1..30 and y in 3..30, so the tip at y - 1 and the shade at x + 1
    // both land inside the 32-pixel tile.
    for (int i = 0; i < 9; ++i)
    {
        const int x = int(Hash(i, 1, seed) % 30u) + 1;
        const int y = int(Hash(i, 2, seed) % 28u) + 3;
        Put(c, x, y, kGrassLight);
        Put(c, x, y - 1, kGrassTip);
        Put(c, x + 1, y, kGrassDark);
    }
    // Flower centres fall in 2..29, so all four petals one pixel away stay inside the tile. Even
    // indices get pink petals and odd indices get bone.
    for (int i = 0; i < flowers; ++i)
    {
        const int x = int(Hash(i, 3, seed) % 28u) + 2;
        const int y = int(Hash(i, 4, seed) % 28u) + 2;
        const Rgba petal = i % 2 == 0 ? kPink : kBone;
        Put(c, x - 1, y, petal);
        Put(c, x + 1, y, petal);
        Put(c, x, y - 1, petal);
        Put(c, x, y + 1, petal);
        Put(c, x, y, kAmber);
    }
}

// The same three-band scheme as grass, here 15 / 70 / 15 percent dark, mid and light dirt.
void PaintDirt(Canvas& c, int seed, int stones)
{
    for (int y = 0; y < kArtTile; ++y)
    {
        for (int x = 0; x < kArtTile; ++x)
        {
            const std::uint32_t n = Hash(x, y, seed) % 100u;
            Put(c, x, y, n < 15 ? kDirtDark : n < 85 ? kDirt : kDirtLight);
        }
    }
    for (int i = 0; i < stones; ++i)
    {
        // Stone centres fall in 3..28. A slightly larger dark ellipse 0.6 pixel lower is drawn
        // first, so it shows only as a shadow below the light stone. A bone pixel marks the
        // upper-left highlight.
        const float x = float(Hash(i, 5, seed) % 26u) + 3.0f;
        const float y = float(Hash(i, 6, seed) % 26u) + 3.0f;
        FillEllipse(c, x, y + 0.6f, 2.2f, 1.4f, kDirtDark);
        FillEllipse(c, x, y, 2.0f, 1.3f, kStoneLight);
        Put(c, int(x) - 1, int(y) - 1, kBone);
    }
}

// 18 percent of pixels are light sand, and five dirt specks may land anywhere in 0..31.
void PaintSand(Canvas& c, int seed)
{
    for (int y = 0; y < kArtTile; ++y)
        for (int x = 0; x < kArtTile; ++x) Put(c, x, y, Chance(x, y, seed, 18) ? kSandLight : kSand);
    for (int i = 0; i < 5; ++i) Put(c, int(Hash(i, 7, seed) % 32u), int(Hash(i, 8, seed) % 32u), kDirtLight);
}

// Plain dirt (zero stones) forms the base. Each puddle is a dark rim ellipse with a smaller,
// darker ellipse half a pixel lower and one light-water glint on top.
void PaintMud(Canvas& c, int seed)
{
    PaintDirt(c, seed, 0);
    FillEllipse(c, 11.0f, 12.0f, 8.0f, 5.0f, kDirtDark);
    FillEllipse(c, 22.0f, 23.0f, 7.0f, 4.0f, kDirtDark);
    FillEllipse(c, 11.0f, 12.5f, 6.0f, 3.2f, Hex(0x3f3a3a));
    FillEllipse(c, 22.0f, 23.5f, 5.0f, 2.5f, Hex(0x3f3a3a));
    Put(c, 8, 11, kWaterLight);
    Put(c, 20, 22, kWaterLight);
}

// Waves are periodic in the tile width, so the water stays seamless; each frame moves them a quarter period.
void PaintWater(Canvas& c, int frame)
{
    // The base colour alternates in four-row stripes: rows 0 to 3, 12 to 15 and 24 to 27 are deep
    // and the rest are normal water.
    constexpr float kTwoPi = 6.2831853f;
    for (int y = 0; y < kArtTile; ++y)
        for (int x = 0; x < kArtTile; ++x) Put(c, x, y, (y / 4) % 3 == 0 ? kWaterDeep : kWater);
    for (int band = 0; band < 4; ++band)
    {
        for (int x = 0; x < kArtTile; ++x)
        {
            // x / 32 completes exactly one sine period across the tile, so columns 0 and 32 share
            // a phase. frame / 4 moves each frame a quarter period, and frame 4 would repeat frame
            // 0. The band * 0.37 term keeps the four bands out of step.
            const float phase = kTwoPi * (float(x) / 32.0f + float(frame) / 4.0f + float(band) * 0.37f);
            // Each crest lies in band * 8 + 4 plus round(1.5 sin), that is within two rows of its
            // band centre. For band 3 this is rows 26 to 30. A foam pixel is added just above the
            // crest wherever the sine exceeds 0.8.
            const int y = band * 8 + 4 + int(std::lround(1.5f * std::sin(phase)));
            Put(c, x, y, kWaterLight);
            if (std::sin(phase) > 0.8f) Put(c, x, y - 1, kFoam);
        }
    }
}

void PaintBricks(Canvas& c, int seed)
{
    // The dark fill shows through as mortar around every brick. Each of the four 8-row courses
    // draws bricks at x = brick * 16 + shift, and each brick face is 15 by 6 starting one pixel
    // in. Odd rows shift by 8, giving bricks at -8, 8, 24 and 40. Clipping leaves half-bricks at
    // both edges, which join across the seam when tiles repeat.
    FillRect(c, 0, 0, kArtTile, kArtTile, kStoneDark);
    for (int row = 0; row < 4; ++row)
    {
        const int shift = row % 2 == 0 ? 0 : 8;
        for (int brick = -1; brick < 3; ++brick)
        {
            const int x = brick * 16 + shift;
            // About a third of the bricks, chosen by hash, get the lighter face. Each face then
            // gets a light top row and a dark bottom row.
            const Rgba face = Hash(brick, row, seed) % 3u == 0 ? kStoneLight : kStone;
            FillRect(c, x + 1, row * 8 + 1, 15, 6, face);
            FillRect(c, x + 1, row * 8 + 1, 15, 1, kStoneLight);
            FillRect(c, x + 1, row * 8 + 6, 15, 1, kStoneDark);
        }
    }
}

// Moss needs two chances to hit. The first is decided per 3-by-3 block (x / 3, y / 3) at 22
// percent, the second per pixel at 70 percent. Moss therefore gathers in clumps instead of
// speckling evenly.
void PaintMossyBricks(Canvas& c, int seed)
{
    PaintBricks(c, seed);
    for (int y = 0; y < kArtTile; ++y)
        for (int x = 0; x < kArtTile; ++x)
            if (Chance(x / 3, y / 3, seed, 22) && Chance(x, y, seed + 1, 70)) Put(c, x, y, kMoss);
}

void PaintCrackedBricks(Canvas& c, int seed)
{
    PaintBricks(c, seed);
    // The crack is a random walk down rows 2 to 29. Hash % 3 - 1 moves it by -1, 0 or +1 column on
    // each row, starting from column 12.
    int x = 12;
    for (int y = 2; y < 30; ++y)
    {
        x += int(Hash(0, y, seed) % 3u) - 1;
        Put(c, x, y, kOutline);
    }
}

// Each quarter of the tile is a 16-by-16 slab with a 14-by-14 face drawn from one pixel in. Inner
// joints are two pixels wide and tile-edge joints are one pixel wide, so they match when tiles sit
// side by side. Swapping Hash(slab, i) and Hash(i, slab) gives the six dark specks independent x
// and y values in x + 2..x + 13.
void PaintFlagstones(Canvas& c, int seed)
{
    FillRect(c, 0, 0, kArtTile, kArtTile, kStoneDark);
    for (int slab = 0; slab < 4; ++slab)
    {
        const int x = (slab % 2) * 16;
        const int y = (slab / 2) * 16;
        const Rgba face = Hash(slab, 9, seed) % 2u == 0 ? kStone : Hex(0x67666f);
        FillRect(c, x + 1, y + 1, 14, 14, face);
        FillRect(c, x + 1, y + 1, 14, 1, kStoneLight);
        for (int i = 0; i < 6; ++i)
            Put(c, x + 2 + int(Hash(slab, i, seed) % 12u), y + 2 + int(Hash(i, slab, seed) % 12u), kStoneDark);
    }
}

//------------------------------------------------------------------------------------------------------------------
// Props (transparent, outlined)
//------------------------------------------------------------------------------------------------------------------

void PaintShadow(Canvas& c, float cx, float cy, float rx)
{
    // The shadow is an ellipse flattened to 35 percent of its width, with alpha 90. Outline
    // neither overwrites it nor rims it, so it stays a soft patch under the prop.
    FillEllipse(c, cx, cy, rx, rx * 0.35f, Hex(0x10141a, 90));
}

// Later calls paint over earlier ones, so the order builds the rock from back to front: shadow,
// body, upper-left highlight, lower dark side, then the glint and moss.
void PaintRock(Canvas& c)
{
    PaintShadow(c, 16.0f, 26.0f, 12.0f);
    FillEllipse(c, 16.0f, 19.0f, 11.0f, 8.0f, kStone);
    FillEllipse(c, 13.0f, 16.0f, 7.0f, 4.5f, kStoneLight);
    FillEllipse(c, 19.0f, 23.0f, 7.0f, 3.0f, kStoneDark);
    Put(c, 11, 14, kBone);
    FillRect(c, 9, 12, 4, 1, kMoss);
}

// Four overlapping blobs form the body, with their height at 0.9 of their width. A highlight and
// an underside shade follow, then five red berries placed by the fixed seed 77.
void PaintBush(Canvas& c)
{
    PaintShadow(c, 16.0f, 27.0f, 12.0f);
    const float blobs[][3] = {{10, 19, 7}, {22, 19, 7}, {16, 14, 8}, {16, 21, 8}};
    for (const auto& b : blobs) FillEllipse(c, b[0], b[1], b[2], b[2] * 0.9f, kLeaves);
    FillEllipse(c, 13.0f, 12.0f, 4.0f, 3.0f, kLeavesLight);
    FillEllipse(c, 20.0f, 25.0f, 6.0f, 2.0f, kLeavesDark);
    for (int i = 0; i < 5; ++i) Put(c, 8 + int(Hash(i, 1, 77) % 16u), 14 + int(Hash(i, 2, 77) % 10u), kRed);
}

// The trunk runs from row 0 to row 28, to the very top of the tile. Two flared feet sit at its
// base. Bark marks are drawn at rows 3, 8, 13, 18 and 23, and their columns 16, 18, 17, 16 and 18
// come from 16 + y % 3.
void PaintTrunk(Canvas& c)
{
    PaintShadow(c, 16.0f, 29.0f, 11.0f);
    FillRect(c, 11, 0, 10, 29, kBark);
    FillRect(c, 12, 0, 3, 29, kBarkLight);
    FillRect(c, 8, 26, 4, 3, kBark);
    FillRect(c, 20, 26, 4, 3, kBark);
    for (int y = 3; y < 26; y += 5) FillRect(c, 16 + (y % 3), y, 1, 3, kOutline);
}

// The body is a 16-by-10 block topped by two ellipses, a light cut face and a darker centre ring,
// both centred on its top edge at y = 16.
void PaintStump(Canvas& c)
{
    PaintShadow(c, 16.0f, 27.0f, 11.0f);
    FillRect(c, 8, 16, 16, 10, kBark);
    FillRect(c, 9, 16, 4, 10, kBarkLight);
    FillEllipse(c, 16.0f, 16.0f, 8.0f, 3.0f, kDirtLight);
    FillEllipse(c, 16.0f, 16.0f, 4.0f, 1.5f, kDirt);
}

// Six stems, each four pixels tall, carry a 3-by-2 bloom with an amber centre. Bloom colours cycle
// bone, pink and amber by i % 3.
void PaintFlowers(Canvas& c)
{
    for (int i = 0; i < 6; ++i)
    {
        const int x = 5 + int(Hash(i, 1, 31) % 22u);
        const int y = 10 + int(Hash(i, 2, 31) % 16u);
        FillRect(c, x, y, 1, 4, kGrassLight);
        const Rgba petal = i % 3 == 0 ? kBone : i % 3 == 1 ? kPink : kAmber;
        FillRect(c, x - 1, y - 1, 3, 2, petal);
        Put(c, x, y - 1, kAmber);
    }
}

// Three fixed spots each get a 3-by-5 bone stem, a red cap ellipse four pixels above the spot and
// two bone flecks on the cap.
void PaintMushrooms(Canvas& c)
{
    const int spots[][2] = {{10, 22}, {19, 25}, {22, 18}};
    for (const auto& s : spots)
    {
        FillRect(c, s[0] - 1, s[1] - 3, 3, 5, kBone);
        FillEllipse(c, float(s[0]) + 0.5f, float(s[1]) - 4.0f, 4.0f, 2.5f, kRed);
        Put(c, s[0] - 1, s[1] - 5, kBone);
        Put(c, s[0] + 2, s[1] - 4, kBone);
    }
}

// The two translucent amber halos are painted first, so the post and cage cover them. Their alpha
// of 60 and 90 is non-zero and not above 128, so Outline leaves them as a glow and rims only the
// iron and lamp.
void PaintLantern(Canvas& c)
{
    FillEllipse(c, 16.0f, 8.0f, 9.0f, 9.0f, Hex(0xf2b84b, 60));
    FillEllipse(c, 16.0f, 8.0f, 6.0f, 6.0f, Hex(0xf2b84b, 90));
    FillRect(c, 15, 10, 3, 20, kIron);
    FillRect(c, 12, 3, 9, 9, kIron);
    FillRect(c, 13, 5, 7, 6, kAmber);
    FillRect(c, 14, 6, 3, 2, kBone);
    FillRect(c, 11, 2, 11, 1, kIron);
    FillRect(c, 12, 29, 9, 2, kIron);
}

// The post is drawn before the board, so the board covers the post's upper part. The three dark
// strokes stand for the board's lower edge and two lines of lettering.
void PaintSignpost(Canvas& c)
{
    PaintShadow(c, 16.0f, 29.0f, 7.0f);
    FillRect(c, 15, 10, 3, 20, kBark);
    FillRect(c, 5, 6, 22, 9, kBarkLight);
    FillRect(c, 5, 14, 22, 1, kBark);
    FillRect(c, 8, 9, 10, 1, kBark);
    FillRect(c, 8, 11, 14, 1, kBark);
}

// A wider, shorter block behind the staves gives the barrel its bulge. Two iron hoops sit over it
// and a dark ellipse forms the open top.
void PaintBarrel(Canvas& c)
{
    PaintShadow(c, 16.0f, 29.0f, 10.0f);
    FillRect(c, 8, 8, 16, 21, kBark);
    FillRect(c, 7, 11, 18, 15, kBark);
    FillRect(c, 10, 8, 4, 21, kBarkLight);
    FillRect(c, 7, 12, 18, 2, kIron);
    FillRect(c, 7, 23, 18, 2, kIron);
    FillEllipse(c, 16.0f, 8.5f, 8.0f, 2.0f, kDirtDark);
}

// The loop draws sixteen 2-by-1 steps from (8, 12) to (23, 27), making the diagonal brace across
// the face.
void PaintCrate(Canvas& c)
{
    PaintShadow(c, 16.0f, 29.0f, 12.0f);
    FillRect(c, 6, 10, 20, 19, kDirt);
    FillRect(c, 6, 10, 20, 2, kDirtLight);
    FillRect(c, 6, 10, 2, 19, kBark);
    FillRect(c, 24, 10, 2, 19, kBark);
    FillRect(c, 6, 27, 20, 2, kBark);
    for (int i = 0; i < 16; ++i) FillRect(c, 8 + i, 12 + i, 2, 1, kBark);
}

// Twelve blades of height 6 to 13 cover rows 28 - h to 27, so they all stand on the same baseline.
// Every third blade is tipped lighter.
void PaintTallGrass(Canvas& c)
{
    for (int i = 0; i < 12; ++i)
    {
        const int x = 6 + int(Hash(i, 1, 51) % 20u);
        const int h = 6 + int(Hash(i, 2, 51) % 8u);
        FillRect(c, x, 28 - h, 1, h, i % 3 == 0 ? kGrassTip : kGrassLight);
        Put(c, x + 1, 28 - h / 2, kGrass);
    }
}

// Seven pebbles alternate between light and mid stone, with centres in x 5..26 and y 8..25.
void PaintPebbles(Canvas& c)
{
    for (int i = 0; i < 7; ++i)
    {
        const float x = 5.0f + float(Hash(i, 1, 61) % 22u);
        const float y = 8.0f + float(Hash(i, 2, 61) % 18u);
        FillEllipse(c, x, y, 2.0f, 1.4f, i % 2 == 0 ? kStoneLight : kStone);
    }
}

// Brambles with red thorns: a patch that hurts to stand in.
void PaintThorns(Canvas& c)
{
    // Each branch steps right or left by k / 2, depending on whether i is even, and down by k / 2
    // + k % 2. For length 5 and even i, the points are (x, y), (x, y + 1), (x + 1, y + 1), (x + 1,
    // y + 2) and (x + 2, y + 2). Red thorns then cover the first and fourth of these, and the leaf
    // clumps drawn last overlap the branches.
    for (int i = 0; i < 9; ++i)
    {
        const int x = 3 + int(Hash(i, 1, 83) % 26u);
        const int y = 4 + int(Hash(i, 2, 83) % 22u);
        const int length = 5 + int(Hash(i, 3, 83) % 5u);
        for (int k = 0; k < length; ++k) Put(c, x + (i % 2 == 0 ? k : -k) / 2, y + k / 2 + k % 2, kBark);
        Put(c, x, y, kRed);
        Put(c, x + 1, y + 2, kRed);
    }
    for (int i = 0; i < 6; ++i)
        FillEllipse(c, 5.0f + float(Hash(i, 4, 83) % 22u), 6.0f + float(Hash(i, 5, 83) % 20u), 2.0f, 1.5f,
                    kLeavesDark);
}

// The lip of a low rock shelf seen from above: a stone edge along the tile's top, its face dropping south into a
// shadow. One steps down off it, and cannot climb it back.
void PaintLedge(Canvas& c)
{
    // The ledge is made of horizontal bands spanning all 32 columns, so neighbouring ledge tiles
    // join into one shelf. Rows 6 and 7 are the lit lip, the stone face runs to row 13, the dark
    // drop fills rows 14 to 18 and a translucent shadow covers rows 19 to 22. Cracks fall about
    // every seven pixels from x = 2, each jittered by up to two pixels.
    FillRect(c, 0, 6, 32, 8, kStone);
    FillRect(c, 0, 6, 32, 2, kStoneLight);
    FillRect(c, 0, 14, 32, 5, kStoneDark);
    FillRect(c, 0, 19, 32, 4, Hex(0x10141a, 90));
    for (int x = 2; x < 32; x += 7) Put(c, x + int(Hash(x, 1, 87) % 3u), 9 + int(Hash(x, 2, 87) % 3u), kStoneDark);
    FillRect(c, 3, 7, 3, 1, kMoss);
    FillRect(c, 20, 7, 4, 1, kMoss);
}

//------------------------------------------------------------------------------------------------------------------
// Large pictures: tree crowns and the plaza mosaic
//------------------------------------------------------------------------------------------------------------------

void PaintCrown(Canvas& c, int left, int seed, Rgba dark, Rgba mid, Rgba light)
{
    // Fourteen dark ellipses ring an oval around (left + 32, 30), at angles i * 0.45 + seed and
    // radii 8 to 17, squashed vertically by 0.8. Ten mid-tone blobs inside the box left + 18..43,
    // 14..39 follow, each with a light highlight up and to the left. Using seed in both the angle
    // and the hash makes the two crowns differ.
    for (int i = 0; i < 14; ++i)
    {
        const float angle = float(i) * 0.45f + float(seed);
        const float radius = 8.0f + float(Hash(i, 1, seed) % 10u);
        const float x = float(left) + 32.0f + radius * std::cos(angle);
        const float y = 30.0f + radius * 0.8f * std::sin(angle);
        FillEllipse(c, x, y, 11.0f, 9.5f, dark);
    }
    for (int i = 0; i < 10; ++i)
    {
        const float x = float(left) + 18.0f + float(Hash(i, 2, seed) % 26u);
        const float y = 14.0f + float(Hash(i, 3, seed) % 26u);
        FillEllipse(c, x, y, 7.5f, 6.5f, mid);
        FillEllipse(c, x - 2.0f, y - 2.5f, 3.5f, 2.5f, light);
    }
}

Canvas PaintCanopyArt()
{
    // Two 64-pixel crowns sit side by side and are outlined together. Enlarged by 3 this gives 384
    // by 192, the two 192-pixel tiles that CanopyTileset declares.
    Canvas art = MakeCanvas(128, 64);
    PaintCrown(art, 0, 3, kLeavesDark, kLeaves, kLeavesLight);
    PaintCrown(art, 64, 8, Hex(0x2a2f3f), Hex(0x3b4a5a), Hex(0x5f7a80)); // a blue-grey gloam pine
    Outline(art);
    return art;
}

Canvas PaintMosaicArt()
{
    constexpr float kCentre = 48.0f;
    // The 96-pixel picture becomes 288 pixels once enlarged, which is the 3 * kCell image size
    // used by the Mosaic image layer.
    Canvas art = MakeCanvas(96, 96);
    FillEllipse(art, kCentre, kCentre, 46.0f, 46.0f, kStoneDark);
    FillEllipse(art, kCentre, kCentre, 43.0f, 43.0f, kStoneLight);
    FillEllipse(art, kCentre, kCentre, 38.0f, 38.0f, kStone);
    FillEllipse(art, kCentre, kCentre, 24.0f, 24.0f, kWaterDeep);
    FillEllipse(art, kCentre, kCentre, 21.0f, 21.0f, Hex(0x2a3f5a));
    // Eight rays at 45-degree steps (0.7853982 radians) are plotted from radius 4 to 20 in
    // half-pixel steps. Even rays are amber and odd rays foam.
    for (int ray = 0; ray < 8; ++ray)
    {
        const float angle = float(ray) * 0.7853982f;
        for (float t = 4.0f; t < 20.0f; t += 0.5f)
            Put(art, int(kCentre + t * std::cos(angle)), int(kCentre + t * std::sin(angle)), ray % 2 ? kFoam : kAmber);
    }
    // Twenty-four studs are placed every 15 degrees (0.2617994 radians) on radius 31, the middle
    // of the outer stone band. Every third stud is amber.
    for (int stone = 0; stone < 24; ++stone)
    {
        const float angle = float(stone) * 0.2617994f;
        FillEllipse(art, kCentre + 31.0f * std::cos(angle), kCentre + 31.0f * std::sin(angle), 2.5f, 2.5f,
                    stone % 3 == 0 ? kAmber : kBone);
    }
    FillEllipse(art, kCentre, kCentre, 4.0f, 4.0f, kAmber);
    return art;
}

//------------------------------------------------------------------------------------------------------------------
// Tilesets
//------------------------------------------------------------------------------------------------------------------

using Painter = std::function<void(Canvas&)>;

Canvas PaintSheet(const std::vector<Painter>& painters, int columns, bool outlined)
{
    // Rows are rounded up. For example, 12 painters in 8 columns give (12 + 7) / 8 = 2 rows, so a
    // 256-by-64 sheet, which becomes 768 by 192 once enlarged.
    const int rows = (int(painters.size()) + columns - 1) / columns;
    Canvas sheet = MakeCanvas(columns * kArtTile, rows * kArtTile);
    for (std::size_t i = 0; i < painters.size(); ++i)
    {
        // Each tile is painted on its own 32-pixel canvas. Clipping and outlining therefore stop
        // at that tile's border, and one tile can never bleed into the next before it is blitted
        // into slot (i % columns, i / columns).
        Canvas art = MakeCanvas(kArtTile, kArtTile);
        painters[i](art);
        if (outlined) Outline(art);
        Blit(sheet, art, int(i) % columns * kArtTile, int(i) / columns * kArtTile);
    }
    return Enlarge(sheet, kScale);
}

// Local ids of the terrain tileset (external, terrain.tsx).
enum Terrain : int
{
    // Each value is a tile's position in PaintTerrain's painter list, and so also its local id in
    // terrain.tsx. The order of these two lists must match.
    GrassA = 0,
    GrassB,
    GrassFlowers,
    GrassDark,
    Path,
    PathStones,
    Sand,
    Mud,
    Water, // animated through the next three
    WaterFrame1,
    WaterFrame2,
    WaterFrame3,
    Wall,
    WallMossy,
    WallCracked,
    Flagstones,
};

Canvas PaintTerrain()
{
    // The sixteen painters in eight columns fill two rows, which become 768 by 192 pixels. That
    // matches tilecount 16 and the 8 * kCell by 2 * kCell image in TerrainTileset. Ground tiles
    // are left without outlines so that they tile without dark seams.
    return PaintSheet({[](Canvas& c) { PaintGrass(c, 1, 0); }, [](Canvas& c) { PaintGrass(c, 2, 0); },
                       [](Canvas& c) { PaintGrass(c, 3, 3); }, [](Canvas& c) { PaintGrass(c, 4, 0); },
                       [](Canvas& c) { PaintDirt(c, 5, 0); }, [](Canvas& c) { PaintDirt(c, 6, 3); },
                       [](Canvas& c) { PaintSand(c, 7); }, [](Canvas& c) { PaintMud(c, 8); },
                       [](Canvas& c) { PaintWater(c, 0); }, [](Canvas& c) { PaintWater(c, 1); },
                       [](Canvas& c) { PaintWater(c, 2); }, [](Canvas& c) { PaintWater(c, 3); },
                       [](Canvas& c) { PaintBricks(c, 9); }, [](Canvas& c) { PaintMossyBricks(c, 10); },
                       [](Canvas& c) { PaintCrackedBricks(c, 11); }, [](Canvas& c) { PaintFlagstones(c, 12); }},
                      8, false);
}

// Local ids of the props tileset (embedded in the map).
enum Prop : int
{
    // Ids follow PaintProps' painter order. PropsLayer and TileObject add them to kPropsFirstGid.
    Rock = 0,
    Bush,
    Trunk,
    Stump,
    Flowers,
    Mushrooms,
    Lantern,
    Signpost,
    Barrel,
    Crate,
    TallGrass,
    Pebbles,
};

// Local ids of the hazards tileset (embedded in the map).
enum Hazard : int
{
    // Ids follow PaintHazards' painter order, and HazardsLayer adds them to kHazardsFirstGid.
    Thorns = 0,
    Ledge,
};

Canvas PaintHazards()
{
    // Two painters in two columns make a single row, 192 by 96 pixels once enlarged, matching the
    // hazards image size in HazardsTileset.
    return PaintSheet({PaintThorns, PaintLedge}, 2, true);
}

Canvas PaintProps()
{
    return PaintSheet({PaintRock, PaintBush, PaintTrunk, PaintStump, PaintFlowers, PaintMushrooms, PaintLantern,
                       PaintSignpost, PaintBarrel, PaintCrate, PaintTallGrass, PaintPebbles},
                      8, true);
}

//------------------------------------------------------------------------------------------------------------------
// PNG and tile data encoding
//------------------------------------------------------------------------------------------------------------------

void AppendBigEndian(std::string& out, std::uint32_t value)
{
    // Writes the most significant byte first, as PNG lengths and CRCs require. For example, 256 is
    // written as 00 00 01 00.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((value >> shift) & 0xFFu));
}

void AppendChunk(std::string& png, const char* tag, const std::string& data)
{
    // The length field counts only the data bytes. The CRC-32 that follows covers the four-byte
    // tag and the data, but not the length. Tags must be exactly four characters, since four bytes
    // are copied from tag.
    AppendBigEndian(png, std::uint32_t(data.size()));
    const std::string body = std::string(tag, 4) + data;
    png += body;
    AppendBigEndian(png, std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// One-shot compression at level 9 with memLevel 9. A windowBits of 15 produces the zlib wrapper
// used by PNG IDAT and by Tiled's "zlib" data. Adding 16 produces the gzip wrapper.
std::string Deflate(const std::string& raw, int windowBits)
{
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // The output buffer is deflateBound plus some slack, so that a single Z_FINISH call can finish
    // the stream. Any other result is reported as an error, after deflateEnd has released the
    // stream's memory.
    std::string out(deflateBound(&stream, uLong(raw.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    stream.avail_in = uInt(raw.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
    return out;
}

void WritePng(const std::filesystem::path& path, const Canvas& canvas)
{
    std::string raw;
    // Each scanline takes 4 bytes per pixel plus one leading filter byte, so the buffer is
    // reserved as height * (width * 4 + 1).
    raw.reserve(std::size_t(canvas.height) * (std::size_t(canvas.width) * 4 + 1));
    for (int y = 0; y < canvas.height; ++y)
    {
        raw.push_back('\0'); // filter type: none
        for (int x = 0; x < canvas.width; ++x)
        {
            const Rgba p = At(canvas, x, y);
            raw += {char(p.r), char(p.g), char(p.b), char(p.a)};
        }
    }
    std::string header;
    AppendBigEndian(header, std::uint32_t(canvas.width));
    AppendBigEndian(header, std::uint32_t(canvas.height));
    header += {char(8), char(6), char(0), char(0), char(0)}; // 8-bit RGBA, no interlace
    // The fixed eight-byte PNG signature comes first, followed by the header, a single compressed
    // image-data chunk and an empty end chunk, in that order.
    std::string png = "\x89PNG\r\n\x1a\n";
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", Deflate(raw, 15));
    AppendChunk(png, "IEND", "");
    std::ofstream(path, std::ios::binary) << png;
}

std::string Zstd(const std::string& raw)
{
    // ZSTD_compressBound gives room for any input, so the one-shot call at level 19 never runs out
    // of space. Library errors come back as codes that ZSTD_isError detects, and the buffer is
    // trimmed to the real size afterwards.
    std::string out(ZSTD_compressBound(raw.size()), '\0');
    const std::size_t size = ZSTD_compress(out.data(), out.size(), raw.data(), raw.size(), 19);
    if (ZSTD_isError(size)) throw std::runtime_error("zstd compression failed");
    out.resize(size);
    return out;
}

//------------------------------------------------------------------------------------------------------------------
// The map layout
//------------------------------------------------------------------------------------------------------------------

constexpr int kMapWidth = 40;
// The overworld measures 40 by 30 cells, so each layer grid holds 1200 gids.
constexpr int kMapHeight = 30;
// 32 * 3 = 96 map pixels per cell.
constexpr int kCell = kArtTile * kScale;
// Each first gid must equal the previous first gid plus that tileset's tile count. Terrain's 16
// tiles take gids 1 to 16, props' 12 take 17 to 28, canopy's 2 take 29 and 30, and hazards' 2 take
// 31 and 32. Gid 0 leaves a cell empty.
constexpr std::uint32_t kTerrainFirstGid = 1;
constexpr std::uint32_t kPropsFirstGid = 17;
constexpr std::uint32_t kCanopyFirstGid = 29;
constexpr std::uint32_t kHazardsFirstGid = 31;

using Grid = std::vector<std::uint32_t>;

// A position in map cells, not pixels.
struct Cell
{
    int column;
    int row;
};

Grid MakeGrid()
{
    // Every cell starts at gid 0, so any cell a layer does not set stays empty.
    return Grid(std::size_t(kMapWidth) * std::size_t(kMapHeight), 0u);
}

void Set(Grid& grid, int column, int row, std::uint32_t gid)
{
    // Writes outside the 40-by-30 map are ignored, and Get below returns 0, the empty gid, for
    // them.
    if (column < 0 || row < 0 || column >= kMapWidth || row >= kMapHeight) return;
    grid[std::size_t(row) * kMapWidth + std::size_t(column)] = gid;
}

std::uint32_t Get(const Grid& grid, int column, int row)
{
    if (column < 0 || row < 0 || column >= kMapWidth || row >= kMapHeight) return 0;
    return grid[std::size_t(row) * kMapWidth + std::size_t(column)];
}

bool InPond(int column, int row)
{
    // The pond is an ellipse in cell units, centred on column 29 and row 19.5, with radii 5.5 and
    // 4.2. For example, (34, 19) gives 0.83 + 0.01 and is inside, while (35, 19) gives 1.19 + 0.01
    // and is outside.
    const float dx = (float(column) - 29.0f) / 5.5f;
    const float dy = (float(row) - 19.5f) / 4.2f;
    return dx * dx + dy * dy <= 1.0f;
}

bool NearPond(int column, int row)
{
    // Checks the cell itself and its eight neighbours. Pond cells count as near, so the sand ring
    // also lies under the water.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (InPond(column + dx, row + dy)) return true;
    return false;
}

// Path cells: from the start east to the plaza, then south and east to the pond's shore.
bool OnPath(int column, int row)
{
    // The four segments below leave column 17 unmarked from row 12 to 15. Those rows are plaza
    // cells, which GroundTile resolves first.
    if (row == 8 && column >= 5 && column <= 17) return true;
    if (column == 17 && row >= 8 && row <= 11) return true;
    if (column == 17 && row >= 16 && row <= 25) return true;
    if (row == 25 && column >= 17 && column <= 26) return true;
    return false;
}

bool OnPlaza(int column, int row)
{
    return column >= 15 && column <= 19 && row >= 11 && row <= 15;
}

std::uint32_t GroundTile(int column, int row)
{
    // Tests run in priority order: plaza, sand around the pond, the mud patch, the path, then
    // grass. Path cells are stony where Hash % 4 == 0, about one in four. Grass uses Hash % 100: 0
    // to 7 give flowers and 8 to 29 give the second grass. The rest become dark grass across whole
    // 4-by-4 blocks whose hash % 5 is 0, and plain grass otherwise.
    if (OnPlaza(column, row)) return kTerrainFirstGid + Flagstones;
    if (NearPond(column, row)) return kTerrainFirstGid + Sand;
    if (column >= 22 && column <= 23 && row >= 22 && row <= 24) return kTerrainFirstGid + Mud;
    if (OnPath(column, row)) return kTerrainFirstGid + (Hash(column, row, 91) % 4u == 0 ? PathStones : Path);
    const std::uint32_t n = Hash(column, row, 17) % 100u;
    if (n < 8) return kTerrainFirstGid + GrassFlowers;
    if (n < 30) return kTerrainFirstGid + GrassB;
    if (Hash(column / 4, row / 4, 23) % 5u == 0) return kTerrainFirstGid + GrassDark;
    return kTerrainFirstGid + GrassA;
}

Grid GroundLayer()
{
    Grid grid = MakeGrid();
    for (int row = 0; row < kMapHeight; ++row)
        for (int column = 0; column < kMapWidth; ++column) Set(grid, column, row, GroundTile(column, row));
    return grid;
}

Grid WaterLayer()
{
    // Only cells inside the pond get water, all with the first water frame. The animation declared
    // in terrain.tsx cycles the other three frames from it.
    Grid grid = MakeGrid();
    for (int row = 0; row < kMapHeight; ++row)
        for (int column = 0; column < kMapWidth; ++column)
            if (InPond(column, row)) Set(grid, column, row, kTerrainFirstGid + Water);
    return grid;
}

std::uint32_t WallTile(int column, int row)
{
    // Hash % 10 chooses the wall type: 0 and 1 give moss (20 percent), 2 gives a crack (10
    // percent) and 3 to 9 give plain wall.
    const std::uint32_t n = Hash(column, row, 41) % 10u;
    return kTerrainFirstGid + (n < 2 ? WallMossy : n < 3 ? WallCracked : Wall);
}

// The border, plus two ruined corners: an L north-east of the plaza and one in the south-west.
Grid WallLayer()
{
    // Corner cells are set twice, but WallTile returns the same gid both times. Skipping column 24
    // on row 4 and row 24 on column 9 leaves a one-cell gap in each ruined L. The north-east L
    // covers row 4 from column 21 to 27 and column 21 from row 4 to 8, the same outline as the
    // Ruin zone polygon in ObjectLayers.
    Grid grid = MakeGrid();
    for (int column = 0; column < kMapWidth; ++column)
    {
        Set(grid, column, 0, WallTile(column, 0));
        Set(grid, column, kMapHeight - 1, WallTile(column, kMapHeight - 1));
    }
    for (int row = 0; row < kMapHeight; ++row)
    {
        Set(grid, 0, row, WallTile(0, row));
        Set(grid, kMapWidth - 1, row, WallTile(kMapWidth - 1, row));
    }
    for (int column = 21; column <= 27; ++column)
        if (column != 24) Set(grid, column, 4, WallTile(column, 4));
    for (int row = 4; row <= 8; ++row) Set(grid, 21, row, WallTile(21, row));
    for (int column = 4; column <= 9; ++column) Set(grid, column, 22, WallTile(column, 22));
    for (int row = 22; row <= 26; ++row)
        if (row != 24) Set(grid, 9, row, WallTile(9, row));
    return grid;
}

// Every tree: a trunk in the props layer (its own collision shape) and a crown in the canopy above it.
const std::vector<Cell> kTrees = {{14, 3}, {16, 2},  {30, 2},  {33, 4},  {35, 7},  {3, 15},  {5, 18},
                                  {2, 26}, {12, 25}, {36, 12}, {37, 25}, {22, 27}, {13, 19}, {27, 11},
                                  {3, 12}, {6, 2},   {34, 27}, {20, 18}, {11, 13}, {25, 2}};

Grid PropsLayer()
{
    // Trunks are placed before the scattered props, so a scattered entry on a tree's cell would
    // replace its trunk.
    Grid grid = MakeGrid();
    for (const Cell& tree : kTrees) Set(grid, tree.column, tree.row, kPropsFirstGid + Trunk);
    const std::vector<std::pair<Cell, Prop>> scattered = {
        {{11, 17}, Rock},     {{25, 13}, Rock},      {{35, 17}, Rock},      {{6, 27}, Rock},      {{31, 9}, Rock},
        {{14, 15}, Bush},     {{21, 21}, Bush},      {{3, 9}, Bush},        {{23, 9}, Bush},      {{32, 24}, Bush},
        {{27, 8}, Stump},     {{8, 14}, Stump},      {{4, 5}, Flowers},     {{12, 5}, Flowers},   {{18, 22}, Flowers},
        {{29, 27}, Flowers},  {{24, 15}, Mushrooms}, {{7, 20}, Mushrooms},  {{36, 3}, Mushrooms}, {{10, 10}, TallGrass},
        {{5, 11}, TallGrass}, {{19, 6}, TallGrass},  {{30, 13}, TallGrass}, {{9, 5}, Pebbles},    {{22, 16}, Pebbles},
        {{13, 27}, Pebbles}};
    for (const auto& [cell, prop] : scattered) Set(grid, cell.column, cell.row, kPropsFirstGid + prop);
    return grid;
}

// Off the paths the game's own runs and pictures take (all west of column 24 and north of row 17, or on the trail
// to the pond): a bramble patch east of the ruin, and a shelf north of the pond one drops down from.
Grid HazardsLayer()
{
    // Thorns fill six hand-placed cells, and the ledge runs along row 11 from column 30 to 34,
    // north of the pond's top edge near row 15.3.
    Grid grid = MakeGrid();
    for (const Cell& cell : {Cell{29, 6}, Cell{30, 6}, Cell{29, 7}, Cell{30, 7}, Cell{31, 7}, Cell{30, 8}})
        Set(grid, cell.column, cell.row, kHazardsFirstGid + Thorns);
    for (int column = 30; column <= 34; ++column) Set(grid, column, 11, kHazardsFirstGid + Ledge);
    return grid;
}

Grid CanopyLayer()
{
    // Each tree's crown goes on the trunk's own cell. Trees whose index i % 3 == 2 (i = 2, 5, 8,
    // ...) get the second crown, the pine, and the rest get the leafy one.
    Grid grid = MakeGrid();
    for (std::size_t i = 0; i < kTrees.size(); ++i)
        Set(grid, kTrees[i].column, kTrees[i].row, kCanopyFirstGid + (i % 3 == 2 ? 1u : 0u));
    return grid;
}

//------------------------------------------------------------------------------------------------------------------
// TMX text
//------------------------------------------------------------------------------------------------------------------

std::string Csv(const Grid& grid)
{
    // Starts with a newline, writes a comma after every value except the very last, and ends each
    // row with a newline. For 40 by 30 that is 1200 values and 1199 commas.
    std::ostringstream out;
    out << "\n";
    for (int row = 0; row < kMapHeight; ++row)
    {
        for (int column = 0; column < kMapWidth; ++column)
        {
            out << Get(grid, column, row);
            if (row != kMapHeight - 1 || column != kMapWidth - 1) out << ",";
        }
        out << "\n";
    }
    return out.str();
}

std::string LittleEndianCells(const Grid& grid)
{
    // Tiled's binary layer data is four bytes per gid, least significant first, in the grid's
    // row-major order. For example, gid 17 is written as 11 00 00 00.
    std::string bytes;
    for (const std::uint32_t gid : grid)
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(char((gid >> shift) & 0xFFu));
    return bytes;
}

std::string EncodedData(const Grid& grid, const std::string& compression)
{
    // CSV is returned as plain text. Every other mode base64-encodes the four-byte cells,
    // compressed first for "zlib", "gzip" or "zstd". For "none" the compression attribute is left
    // out.
    if (compression == "csv") return "  <data encoding=\"csv\">" + Csv(grid) + "</data>\n";
    std::string bytes = LittleEndianCells(grid);
    if (compression == "zlib") bytes = Deflate(bytes, 15);
    if (compression == "gzip") bytes = Deflate(bytes, 15 + 16);
    if (compression == "zstd") bytes = Zstd(bytes);
    const std::string attribute = compression == "none" ? "" : " compression=\"" + compression + "\"";
    return "  <data encoding=\"base64\"" + attribute + ">\n   " + tiled::EncodeBase64(bytes) + "\n  </data>\n";
}

std::string TileLayer(int id, const std::string& name, const Grid& grid, const std::string& compression,
                      const std::string& properties = "")
{
    std::ostringstream out;
    // Layer size comes from the overworld's 40 by 30, so the function only fits grids made by
    // MakeGrid. The properties text is placed between the opening tag and the data.
    out << " <layer id=\"" << id << "\" name=\"" << name << "\" width=\"" << kMapWidth << "\" height=\"" << kMapHeight
        << "\">\n";
    out << properties << EncodedData(grid, compression) << " </layer>\n";
    return out.str();
}

std::string CollisionBox(int id, int x, int y, int w, int h)
{
    std::ostringstream out;
    // Takes painted-pixel coordinates and multiplies each by kScale. For example, the rock's box
    // (5, 14, 22, 12) is written as x 15, y 42, width 66, height 36.
    out << "    <object id=\"" << id << "\" x=\"" << x * kScale << "\" y=\"" << y * kScale << "\" width=\""
        << w * kScale << "\" height=\"" << h * kScale << "\"/>\n";
    return out.str();
}

std::string TerrainTileset()
{
    // Only Mud, Water and the three wall tiles get tile elements, and their ids are the Terrain
    // enum values. The image is 8 * 96 = 768 by 192 pixels, matching PaintTerrain's sheet.
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<tileset version=\"1.10\" tiledversion=\"1.10.2\" name=\"terrain\" tilewidth=\"" << kCell
        << "\" tileheight=\"" << kCell << "\" tilecount=\"16\" columns=\"8\">\n"
        << " <image source=\"terrain.png\" width=\"" << 8 * kCell << "\" height=\"" << 2 * kCell << "\"/>\n"
        << " <tile id=\"" << Mud << "\" type=\"Mud\">\n  <properties>\n"
        << "   <property name=\"slow_multiplier\" type=\"float\" value=\"0.6\"/>\n"
        << "   <property name=\"friction\" type=\"float\" value=\"0.8\"/>\n  </properties>\n </tile>\n"
        << " <tile id=\"" << Water << "\" type=\"Water\">\n  <animation>\n";
    // The four frames use consecutive ids starting at Water, which is why the enum keeps the
    // frames together. The first frame lasts 320 and the others 220, in Tiled's millisecond units.
    for (int frame = 0; frame < 4; ++frame)
        out << "   <frame tileid=\"" << Water + frame << "\" duration=\"" << (frame == 0 ? 320 : 220) << "\"/>\n";
    out << "  </animation>\n </tile>\n";
    for (const int wall : {Wall, WallMossy, WallCracked})
        out << " <tile id=\"" << wall << "\" type=\"Wall\">\n  <properties>\n"
            << "   <property name=\"blocks_vision\" type=\"bool\" value=\"true\"/>\n  </properties>\n </tile>\n";
    out << "</tileset>\n";
    return out.str();
}

// Collision shapes in painted pixels (enlarged on output), relative to the tile's top-left corner.
std::string PropsTileset()
{
    // With bottom-left object alignment, a tile object's x and y mark its bottom-left corner,
    // which is why TileObject writes y as (row + 1) * kCell. Only rock, bush, trunk and stump get
    // tile elements. The bush's ellipse object is written out by hand because CollisionBox only
    // emits rectangles. The trunk's root point at painted (16, 29) becomes (48, 87).
    std::ostringstream out;
    out << " <tileset firstgid=\"" << kPropsFirstGid << "\" name=\"props\" tilewidth=\"" << kCell << "\" tileheight=\""
        << kCell << "\" tilecount=\"12\" columns=\"8\" objectalignment=\"bottomleft\">\n"
        << "  <image source=\"props.png\" width=\"" << 8 * kCell << "\" height=\"" << 2 * kCell << "\"/>\n"
        << "  <tile id=\"" << Rock << "\" type=\"Rock\">\n   <properties>\n"
        << "    <property name=\"breakable\" type=\"bool\" value=\"true\"/>\n"
        << "    <property name=\"restitution\" type=\"float\" value=\"0.2\"/>\n   </properties>\n"
        << "   <objectgroup draworder=\"index\" id=\"2\">\n"
        << CollisionBox(1, 5, 14, 22, 12) << "   </objectgroup>\n  </tile>\n"
        << "  <tile id=\"" << Bush << "\" type=\"Bush\">\n   <properties>\n"
        << "    <property name=\"is_trigger\" type=\"bool\" value=\"true\"/>\n"
        << "    <property name=\"slow_multiplier\" type=\"int\" value=\"1\"/>\n   </properties>\n"
        << "   <objectgroup draworder=\"index\" id=\"2\">\n"
        << "    <object id=\"1\" x=\"" << 4 * kScale << "\" y=\"" << 8 * kScale << "\" width=\"" << 24 * kScale
        << "\" height=\"" << 20 * kScale << "\">\n     <ellipse/>\n    </object>\n"
        << "   </objectgroup>\n  </tile>\n"
        << "  <tile id=\"" << Trunk << "\" type=\"Tree\">\n"
        << "   <objectgroup draworder=\"index\" id=\"2\">\n"
        << CollisionBox(1, 10, 18, 12, 11) << "    <object id=\"2\" name=\"root\" x=\"" << 16 * kScale << "\" y=\""
        << 29 * kScale << "\">\n     <point/>\n    </object>\n   </objectgroup>\n  </tile>\n"
        << "  <tile id=\"" << Stump << "\" type=\"Stump\">\n"
        << "   <objectgroup draworder=\"index\" id=\"2\">\n"
        << CollisionBox(1, 8, 15, 16, 11) << "   </objectgroup>\n  </tile>\n"
        << " </tileset>\n";
    return out.str();
}

// Brambles hurt while stood in (health points a second); a ledge lets the player down and not back up.
std::string HazardsTileset()
{
    std::ostringstream out;
    // The ids in the tile elements come from the Hazard enum. The image is one row of two cells,
    // the sheet made by PaintHazards.
    out << " <tileset firstgid=\"" << kHazardsFirstGid << "\" name=\"hazards\" tilewidth=\"" << kCell
        << "\" tileheight=\"" << kCell << "\" tilecount=\"2\" columns=\"2\">\n"
        << "  <image source=\"hazards.png\" width=\"" << 2 * kCell << "\" height=\"" << kCell << "\"/>\n"
        << "  <tile id=\"" << Thorns << "\" type=\"Thorns\">\n   <properties>\n"
        << "    <property name=\"damage\" type=\"float\" value=\"15\"/>\n   </properties>\n  </tile>\n"
        << "  <tile id=\"" << Ledge << "\" type=\"Ledge\">\n   <properties>\n"
        << "    <property name=\"collidable\" type=\"bool\" value=\"true\"/>\n"
        << "    <property name=\"one_way\" type=\"bool\" value=\"true\"/>\n   </properties>\n  </tile>\n"
        << " </tileset>\n";
    return out.str();
}

// Crowns are two cells wide and tall; the offset centres them over the trunk's cell and lifts them off its foot.
std::string CanopyTileset()
{
    // The tiles are 192 pixels square. Tiled anchors a tile larger than its grid cell at the
    // cell's bottom-left, so for column c and row r the crown would span x c*96 to c*96+192 with
    // its bottom at (r+1)*96. Shifting both axes by -48 moves it to x c*96-48 to c*96+144, centred
    // on the cell, with its bottom at r*96+48, the middle of the trunk cell.
    const int size = 2 * kCell;
    std::ostringstream out;
    out << " <tileset firstgid=\"" << kCanopyFirstGid << "\" name=\"canopy\" tilewidth=\"" << size << "\" tileheight=\""
        << size << "\" tilecount=\"2\" columns=\"2\">\n"
        << "  <tileoffset x=\"" << -kCell / 2 << "\" y=\"" << -kCell / 2 << "\"/>\n"
        << "  <image source=\"canopy.png\" width=\"" << 2 * size << "\" height=\"" << size << "\"/>\n"
        << " </tileset>\n";
    return out.str();
}

std::string TileObject(int id, const std::string& name, Prop prop, Cell cell, bool mirrored = false)
{
    // Setting bit 31 of a gid is Tiled's horizontal-flip flag. For example, the Signpost at {10,
    // 9} gets gid 17 + 7 = 24 at x 960, y 960, its bottom-left corner under bottom-left alignment.
    const std::uint32_t gid = (kPropsFirstGid + std::uint32_t(prop)) | (mirrored ? 0x80000000u : 0u);
    std::ostringstream out;
    out << "  <object id=\"" << id << "\" name=\"" << name << "\" gid=\"" << gid << "\" x=\"" << cell.column * kCell
        << "\" y=\"" << (cell.row + 1) * kCell << "\" width=\"" << kCell << "\" height=\"" << kCell << "\"/>\n";
    return out.str();
}

std::string ObjectLayers()
{
    std::ostringstream out;
    // Object ids run from 1 to 18 across both groups but are not written in order. nextobjectid 19
    // in MapDocument is one past the highest id. PlayerStart at (750, 700) falls in cell column 7,
    // row 7.
    out << " <objectgroup id=\"7\" name=\"Objects\" color=\"#70e8e4d8\">\n"
        << TileObject(1, "Signpost", Signpost, {10, 9}) << TileObject(2, "Lantern", Lantern, {14, 10})
        << TileObject(3, "Lantern", Lantern, {20, 10}, true) << TileObject(4, "Lantern", Lantern, {14, 16})
        << TileObject(5, "Lantern", Lantern, {20, 16}, true) << TileObject(6, "Barrel", Barrel, {22, 5})
        << TileObject(7, "Barrel", Barrel, {23, 6}) << TileObject(8, "Crate", Crate, {25, 5})
        << TileObject(9, "Crate", Crate, {7, 23}) << TileObject(10, "Barrel", Barrel, {6, 24}, true)
        << "  <object id=\"11\" name=\"PlayerStart\" type=\"Spawn\" x=\"750\" y=\"700\">\n"
        << "   <properties>\n    <property name=\"spawn\" type=\"bool\" value=\"true\"/>\n   </properties>\n"
        << "   <point/>\n  </object>\n"
        << "  <object id=\"17\" name=\"CellarHatch\" type=\"Door\" x=\"" << 23 * kCell << "\" y=\"" << 8 * kCell
        << "\" width=\"" << kCell << "\" height=\"" << 2 * kCell / 3 << "\">\n"
        << "   <properties>\n    <property name=\"target_map\" type=\"file\" value=\"cellar.tmx\"/>\n"
        << "    <property name=\"target_spawn\" value=\"arrival\"/>\n   </properties>\n  </object>\n"
        << "  <object id=\"18\" name=\"cellar_stairs\" type=\"Spawn\" x=\"" << 23 * kCell + kCell / 2 << "\" y=\""
        << 10 * kCell << "\">\n   <point/>\n  </object>\n"
        << "  <object id=\"12\" name=\"Pond\" type=\"Zone\" x=\"" << 23 * kCell + 24 << "\" y=\"" << 15 * kCell + 24
        << "\" width=\"" << 12 * kCell - 48 << "\" height=\"" << 9 * kCell - 48 << "\">\n   <ellipse/>\n  </object>\n"
        << "  <object id=\"13\" name=\"Plaza\" type=\"Zone\" x=\"" << 15 * kCell << "\" y=\"" << 11 * kCell
        << "\" width=\"" << 5 * kCell << "\" height=\"" << 5 * kCell << "\"/>\n"
        << "  <object id=\"14\" name=\"Ruin\" type=\"Zone\" x=\"" << 21 * kCell << "\" y=\"" << 4 * kCell << "\">\n"
        << "   <polygon points=\"0,0 " << 7 * kCell << ",0 " << 7 * kCell << "," << kCell << " " << kCell << ","
        << kCell << " " << kCell << "," << 5 * kCell << " 0," << 5 * kCell << "\"/>\n  </object>\n"
        << "  <object id=\"15\" name=\"Trail\" type=\"Route\" x=\"" << 17 * kCell + 48 << "\" y=\"" << 16 * kCell
        << "\">\n   <polyline points=\"0,0 0," << 9 * kCell + 48 << " " << 9 * kCell << "," << 9 * kCell + 48
        << "\"/>\n  </object>\n"
        << " </objectgroup>\n"
        << " <objectgroup id=\"10\" name=\"Labels\" color=\"#e8e4d8\" draworder=\"index\">\n"
        << "  <object id=\"16\" name=\"Title\" x=\"" << 15 * kCell + 60 << "\" y=\"" << 10 * kCell + 10
        << "\" width=\"360\" height=\"40\">\n"
        << "   <text fontfamily=\"sans-serif\" pixelsize=\"40\" color=\"#ffe8e4d8\">GLOAMREACH</text>\n  </object>\n"
        << " </objectgroup>\n";
    return out.str();
}

std::string MapDocument()
{
    std::ostringstream out;
    // Layers are drawn in document order: ground, mosaic image, water, hazards, the ruins group
    // (walls, then props), the object groups and finally the treetops canopy. The embedded
    // tilesets follow terrain in rising first-gid order (17, 29, 31). Layer ids run 1 to 11, so
    // nextlayerid is 12. Each non-CSV encoding is used by one layer.
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<map version=\"1.10\" tiledversion=\"1.10.2\" class=\"Overworld\" orientation=\"orthogonal\" "
        << "renderorder=\"right-down\" width=\"" << kMapWidth << "\" height=\"" << kMapHeight
        << "\" tilewidth=\""
        // Around the map the game clears to this: the palette's bone, so the overlay's dark lines stay legible there.
        << kCell << "\" tileheight=\"" << kCell << "\" infinite=\"0\" backgroundcolor=\"#e8e4d8\" "
        << "nextlayerid=\"12\" nextobjectid=\"19\">\n"
        << " <properties>\n  <property name=\"title\" value=\"Gloamreach\"/>\n"
        << "  <property name=\"ambient\" type=\"color\" value=\"#ff8fa8c0\"/>\n"
        << "  <property name=\"weather\" type=\"class\" propertytype=\"Weather\">\n   <properties>\n"
        << "    <property name=\"fog\" type=\"float\" value=\"0.25\"/>\n"
        << "    <property name=\"wind\" type=\"int\" value=\"2\"/>\n   </properties>\n  </property>\n"
        << " </properties>\n"
        << " <tileset firstgid=\"" << kTerrainFirstGid << "\" source=\"terrain.tsx\"/>\n"
        << PropsTileset() << CanopyTileset() << HazardsTileset() << TileLayer(1, "Ground", GroundLayer(), "csv")
        << " <imagelayer id=\"2\" name=\"Mosaic\" offsetx=\"" << 16 * kCell << "\" offsety=\"" << 12 * kCell
        << "\" opacity=\"0.9\">\n  <image source=\"mosaic.png\" width=\"" << 3 * kCell << "\" height=\"" << 3 * kCell
        << "\"/>\n </imagelayer>\n"
        << TileLayer(3, "Water", WaterLayer(), "zlib",
                     "  <properties>\n   <property name=\"collidable\" type=\"bool\" value=\"true\"/>\n"
                     "  </properties>\n")
        << TileLayer(11, "Hazards", HazardsLayer(), "csv")
        << " <group id=\"4\" name=\"Ruins\">\n"
        << TileLayer(5, "Walls", WallLayer(), "zstd",
                     "  <properties>\n   <property name=\"collidable\" type=\"bool\" value=\"true\"/>\n"
                     "  </properties>\n")
        << TileLayer(6, "Props", PropsLayer(), "gzip") << " </group>\n"
        << ObjectLayers() << " <group id=\"8\" name=\"Treetops\" opacity=\"0.92\" tintcolor=\"#e0e8f0\">\n"
        << "  <properties>\n   <property name=\"foreground\" type=\"bool\" value=\"true\"/>\n  </properties>\n"
        << TileLayer(9, "Canopy", CanopyLayer(), "none") << " </group>\n</map>\n";
    return out.str();
}

// The cellar under the ruin's hatch: flagstones walled in, a spawn by the stairs and the stairs back up. Smaller
// than the view, it keeps the camera on itself.
std::string CellarDocument()
{
    // The cellar measures 14 by 10 cells, so each of its layers holds 140 gids.
    constexpr int kWidth = 14;
    constexpr int kHeight = 10;
    std::ostringstream floor;
    std::ostringstream walls;
    for (int row = 0; row < kHeight; ++row)
        for (int column = 0; column < kWidth; ++column)
        {
            // Edge cells get walls, mossy wherever (row + column) % 3 == 0. Every other cell of
            // the wall layer stays 0, while the floor is flagstones everywhere, under the walls as
            // well.
            const bool edge = row == 0 || column == 0 || row == kHeight - 1 || column == kWidth - 1;
            // Values in a row are separated by commas, the end of each row gets ",\n", and the
            // final value gets only "\n", so the CSV has exactly 139 commas.
            const char* separator = column + 1 < kWidth ? "," : (row + 1 < kHeight ? ",\n" : "\n");
            floor << kTerrainFirstGid + Flagstones << separator;
            walls << (edge ? kTerrainFirstGid + ((row + column) % 3 == 0 ? WallMossy : Wall) : 0) << separator;
        }
    std::ostringstream out;
    // The arrival spawn sits at (672, 480), the corner of cell (7, 5). The Stairs door spans cells
    // 6 and 7 of row 1 and is 48 pixels tall. nextlayerid 4 and nextobjectid 3 are one past the
    // highest ids used.
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<map version=\"1.10\" tiledversion=\"1.10.2\" class=\"Cellar\" orientation=\"orthogonal\" "
        << "renderorder=\"right-down\" width=\"" << kWidth << "\" height=\"" << kHeight << "\" tilewidth=\"" << kCell
        << "\" tileheight=\"" << kCell << "\" infinite=\"0\" backgroundcolor=\"#1c1a24\" nextlayerid=\"4\" "
        << "nextobjectid=\"3\">\n"
        << " <properties>\n  <property name=\"camera_clamp\" type=\"bool\" value=\"true\"/>\n </properties>\n"
        << " <tileset firstgid=\"" << kTerrainFirstGid << "\" source=\"terrain.tsx\"/>\n"
        << " <layer id=\"1\" name=\"Floor\" width=\"" << kWidth << "\" height=\"" << kHeight
        << "\">\n  <data encoding=\"csv\">\n" << floor.str() << "</data>\n </layer>\n"
        << " <layer id=\"2\" name=\"Walls\" width=\"" << kWidth << "\" height=\"" << kHeight << "\">\n"
        << "  <properties>\n   <property name=\"collidable\" type=\"bool\" value=\"true\"/>\n  </properties>\n"
        << "  <data encoding=\"csv\">\n" << walls.str() << "</data>\n </layer>\n"
        << " <objectgroup id=\"3\" name=\"Markers\" color=\"#70e8e4d8\">\n"
        << "  <object id=\"1\" name=\"arrival\" type=\"Spawn\" x=\"" << 7 * kCell << "\" y=\"" << 5 * kCell
        << "\">\n   <point/>\n  </object>\n"
        << "  <object id=\"2\" name=\"Stairs\" type=\"Door\" x=\"" << 6 * kCell << "\" y=\"" << kCell
        << "\" width=\"" << 2 * kCell << "\" height=\"" << kCell / 2 << "\">\n"
        << "   <properties>\n    <property name=\"target_map\" type=\"file\" value=\"map.tmx\"/>\n"
        << "    <property name=\"target_spawn\" value=\"cellar_stairs\"/>\n   </properties>\n  </object>\n"
        << " </objectgroup>\n</map>\n";
    return out.str();
}

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    // The stream's state is checked only after writing, so a failure to open or to write both end
    // in the exception, which main reports.
    std::ofstream file(path, std::ios::binary);
    file << text;
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

} // namespace

int main(int argc, char** argv)
{
    try
    {
        // The first argument, if given, replaces the default "assets" directory.
        // create_directories makes any missing parents and does nothing if the folder already
        // exists.
        const std::filesystem::path assets = argc > 1 ? argv[1] : "assets";
        const std::filesystem::path maps = assets / "maps";
        std::filesystem::create_directories(maps);
        // The three tile sheets come back from PaintSheet already enlarged, while the canopy and
        // mosaic pictures are enlarged here. The PNGs are written before the text files that name
        // them.
        WritePng(maps / "terrain.png", PaintTerrain());
        WritePng(maps / "props.png", PaintProps());
        WritePng(maps / "hazards.png", PaintHazards());
        WritePng(maps / "canopy.png", Enlarge(PaintCanopyArt(), kScale));
        WritePng(maps / "mosaic.png", Enlarge(PaintMosaicArt(), kScale));
        WriteText(maps / "terrain.tsx", TerrainTileset());
        WriteText(maps / "map.tmx", MapDocument());
        WriteText(maps / "cellar.tmx", CellarDocument());
        std::printf("wrote %s and %s\n", (maps / "map.tmx").string().c_str(), (maps / "cellar.tmx").string().c_str());
        return 0;
    }
    catch (const std::exception& error)
    {
        // Any exception from painting, compression or writing ends here with a message on stderr
        // and exit status 1, and files already written stay in place.
        std::fprintf(stderr, "generate_map: %s\n", error.what());
        return 1;
    }
}
