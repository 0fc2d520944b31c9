// generate_player_sheet: draws the player's sprite sheet and writes it the way Aseprite exports one.
//
//     generate_player_sheet <assets folder>      writes Player.png and Player.json there
//
// The hooded wanderer is drawn in 32 x 30 pixel frames; the game shows a frame at 320 x 300 world pixels, ten
// world pixels per texel, so every texel is a crisp 5 x 5 block at the camera's zoom of 0.5. The feet stand on
// texel row 26, where the player's collider sits (121 world pixels below the sprite's centre). One row per tag:
// Idle (breathing), WalkDown, WalkUp and WalkSide (facing right; the game mirrors it for left).
#include "platform/types.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>
#include <zlib.h>

namespace
{
constexpr int kFrameWidth = 32;
constexpr int kFrameHeight = 30;

// A dusky palette: steel-blue cloak, rust tunic, amber scarf, warm skin, one dark outline for everything.
constexpr Color kClear{0, 0, 0, 0};
constexpr Color kOutline{34, 28, 48, 255};
constexpr Color kShadow{24, 18, 36, 96};
const std::map<char, Color> kPalette = {
    {'C', {58, 96, 128, 255}},   // cloak
    {'c', {38, 62, 92, 255}},    // cloak shade
    {'L', {96, 140, 166, 255}},  // cloak light
    {'T', {176, 92, 54, 255}},   // tunic
    {'t', {126, 62, 42, 255}},   // tunic shade
    {'A', {236, 178, 74, 255}},  // scarf
    {'a', {190, 128, 52, 255}},  // scarf shade
    {'S', {244, 200, 164, 255}}, // skin
    {'s', {210, 152, 126, 255}}, // skin shade
    {'H', {110, 64, 46, 255}},   // hair
    {'h', {150, 94, 62, 255}},   // hair light
    {'E', {34, 28, 48, 255}},    // eye
    {'w', {255, 250, 240, 255}}, // eye glint
    {'B', {72, 50, 40, 255}},    // belt
    {'G', {252, 214, 110, 255}}, // buckle
    {'P', {72, 68, 98, 255}},    // trousers
    {'p', {52, 48, 74, 255}},    // trousers shade
    {'K', {104, 66, 46, 255}},   // boot
    {'k', {70, 44, 34, 255}},    // boot shade
};

using Rows = std::vector<std::string>;

// Heads are 12 x 11 texels. Front and back are symmetric: the left half is drawn, the right half mirrored.
const Rows kHeadFrontHalf = {
    "....cC", "...cCL", "..cCLL", ".cCChh", ".cChHH", "cCHSSS", "cCSSSS", "cCSwES", "cCsEES", "cCsSSS", ".cCsSS",
};
const Rows kHeadBackHalf = {
    "....cC", "...cCL", "..cCLL", ".cCCLL", ".cCCCL", "cCCCCC", "cCCCCC", "cCCCCC", "cccCCC", "cccCCC", ".ccccC",
};
const Rows kHeadSide = {
    "....cCCC....", "..cCCLLCC...", ".cCCLLLCCC..", ".cCCCChhHH..", "cCCCChHSSSS.", "cCCCCHSSSSS.",
    "cCCCCSSSwES.", "cCCCCSSSEES.", "ccCCCsSSSSSs", ".ccCCcsSSSS.", "..cccc.sss..",
};

// 8-bit RGBA pixels, row by row.
struct Canvas
{
    int width;
    int height;
    std::vector<Color> pixels;

    Canvas(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), kClear)
    {
    }

    Color& At(int x, int y)
    {
        return pixels[static_cast<std::size_t>(y * width + x)];
    }
    bool Inside(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height;
    }
    bool Opaque(int x, int y) const
    {
        return Inside(x, y) && pixels[static_cast<std::size_t>(y * width + x)].a == 255;
    }

    void Put(int x, int y, Color color)
    {
        if (Inside(x, y)) At(x, y) = color;
    }

    void Fill(int x0, int y0, int x1, int y1, char key)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) Put(x, y, kPalette.at(key));
    }

    void Stamp(const Rows& rows, int left, int top, bool mirror = false)
    {
        for (std::size_t row = 0; row < rows.size(); ++row)
            for (std::size_t col = 0; col < rows[row].size(); ++col)
            {
                const char key = rows[row][mirror ? rows[row].size() - 1 - col : col];
                if (key != '.') Put(left + static_cast<int>(col), top + static_cast<int>(row), kPalette.at(key));
            }
    }

    void StampSymmetric(const Rows& half, int left, int top)
    {
        Stamp(half, left, top);
        Stamp(half, left + static_cast<int>(half.front().size()), top, true);
    }

    // A one-texel dark rim around the figure, so it reads on any ground.
    void Outline()
    {
        Canvas rim = *this;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (!Opaque(x, y) && (Opaque(x - 1, y) || Opaque(x + 1, y) || Opaque(x, y - 1) || Opaque(x, y + 1)))
                    rim.At(x, y) = kOutline;
        pixels = rim.pixels;
    }

    // A soft oval under the feet, behind everything drawn so far.
    void GroundShadow(int centreX, int centreY, float radiusX, float radiusY)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const float dx = (static_cast<float>(x) + 0.5f - static_cast<float>(centreX)) / radiusX;
                const float dy = (static_cast<float>(y) + 0.5f - static_cast<float>(centreY)) / radiusY;
                if (dx * dx + dy * dy <= 1.0f && At(x, y).a == 0) At(x, y) = kShadow;
            }
    }

    void Blit(const Canvas& source, int left, int top)
    {
        for (int y = 0; y < source.height; ++y)
            for (int x = 0; x < source.width; ++x)
                Put(left + x, top + y, source.pixels[static_cast<std::size_t>(y * source.width + x)]);
    }
};

enum class View
{
    Front,
    Back,
    Side,
};

// One moment of the figure: how far the body sinks, how high each foot is lifted (positive) or planted forward
// (negative), how far each hand swings, and, seen from the side, how far each foot strides.
struct Pose
{
    int bodyDrop = 0;
    int nearLift = 0;
    int farLift = 0;
    int nearSwing = 0;
    int farSwing = 0;
    int nearStride = 0;
    int farStride = 0;
    bool blink = false;
};

void DrawLeg(Canvas& frame, int left, int hipY, int lift, bool shaded)
{
    const int bootBottom = 27 - lift;
    const int bootTop = bootBottom - 1;
    frame.Fill(left, hipY, left + 2, bootTop - 1, shaded ? 'p' : 'P');
    frame.Fill(left, bootTop, left + 2, bootBottom, shaded ? 'k' : 'K');
    frame.Put(left + (shaded ? 0 : 2), bootBottom, kPalette.at('k'));
}

void DrawArm(Canvas& frame, int left, int shoulderY, int swing, char sleeve)
{
    const int handY = shoulderY + 5 + swing;
    frame.Fill(left, shoulderY, left + 1, handY - 1, sleeve);
    frame.Fill(left, handY, left + 1, handY, 'S');
}

void DrawFrontOrBack(Canvas& frame, const Pose& pose, View view)
{
    const int dy = pose.bodyDrop;
    DrawLeg(frame, 12, 22 + dy, pose.farLift, true);
    DrawLeg(frame, 17, 22 + dy, pose.nearLift, false);

    const bool front = view == View::Front;
    // Cloak over the shoulders, open at the front over the tunic; closed at the back.
    frame.Fill(11, 14 + dy, 20, 22 + dy, 'C');
    frame.Fill(10, 20 + dy, 21, 22 + dy, 'C');
    frame.Fill(10, 22 + dy, 21, 22 + dy, 'c');
    if (front)
    {
        frame.Fill(13, 15 + dy, 18, 22 + dy, 'T');
        frame.Fill(13, 21 + dy, 18, 22 + dy, 't');
        frame.Fill(13, 19 + dy, 18, 19 + dy, 'B');
        frame.Fill(15, 19 + dy, 16, 19 + dy, 'G');
    }
    else
    {
        frame.Fill(15, 15 + dy, 16, 18 + dy, 'c'); // the hood's tail down the back
        frame.Fill(12, 15 + dy, 12, 21 + dy, 'L');
        for (int step = 0; step < 7; ++step) frame.Put(19 - step, 15 + step + dy, kPalette.at('B')); // satchel strap
        frame.Fill(10, 20 + dy, 13, 22 + dy, 'K');
        frame.Fill(10, 22 + dy, 13, 22 + dy, 'k');
        frame.Put(12, 20 + dy, kPalette.at('G'));
    }
    DrawArm(frame, 9, 15 + dy, front ? pose.farSwing : pose.nearSwing, 'c');
    DrawArm(frame, 21, 15 + dy, front ? pose.nearSwing : pose.farSwing, 'C');
    frame.Fill(11, 14 + dy, 20, 14 + dy, 'A'); // scarf
    frame.Fill(11, 14 + dy, 12, 14 + dy, 'a');

    frame.StampSymmetric(front ? kHeadFrontHalf : kHeadBackHalf, 10, 3 + dy);
    if (front && pose.blink)
    {
        frame.Fill(13, 10 + dy, 14, 11 + dy, 'S');
        frame.Fill(17, 10 + dy, 18, 11 + dy, 'S');
        frame.Fill(13, 11 + dy, 14, 11 + dy, 'E');
        frame.Fill(17, 11 + dy, 18, 11 + dy, 'E');
    }
}

void DrawSide(Canvas& frame, const Pose& pose)
{
    const int dy = pose.bodyDrop;
    DrawLeg(frame, 14 + pose.farStride, 22 + dy, pose.farLift, true);
    DrawArm(frame, 15 - pose.nearSwing, 15 + dy, 0, 'c'); // far arm, behind the body
    DrawLeg(frame, 14 + pose.nearStride, 22 + dy, pose.nearLift, false);

    frame.Fill(12, 14 + dy, 19, 22 + dy, 'C');
    frame.Fill(11, 19 + dy, 19, 22 + dy, 'C');
    frame.Fill(11, 22 + dy, 19, 22 + dy, 'c');
    frame.Fill(17, 15 + dy, 19, 22 + dy, 'T');
    frame.Fill(17, 21 + dy, 19, 22 + dy, 't');
    frame.Fill(17, 19 + dy, 19, 19 + dy, 'B');
    frame.Fill(12, 14 + dy, 19, 14 + dy, 'A');
    frame.Fill(12, 14 + dy, 13, 14 + dy, 'a');
    DrawArm(frame, 15 + pose.nearSwing, 15 + dy, 0, 'L'); // near arm swings over the cloak

    frame.Stamp(kHeadSide, 9, 3 + dy);
    if (pose.blink) frame.Fill(17, 9 + dy, 19, 10 + dy, 'S');
}

Canvas DrawFrame(const Pose& pose, View view)
{
    Canvas figure(kFrameWidth, kFrameHeight);
    if (view == View::Side)
        DrawSide(figure, pose);
    else
        DrawFrontOrBack(figure, pose, view);
    // The poses stand on row 27; raised by one texel, a foot planted forward keeps its outline inside the frame.
    Canvas frame(kFrameWidth, kFrameHeight);
    frame.Blit(figure, 0, -1);
    frame.Outline();
    frame.GroundShadow(16, 27, 7.0f, 1.2f);
    return frame;
}

// Breathing: the body sinks a texel as the breath goes out and rises as it comes in; one blink per cycle.
std::vector<Pose> IdlePoses()
{
    const std::array<int, 8> drop = {0, 0, 0, 1, 1, 1, 1, 0};
    std::vector<Pose> poses;
    for (std::size_t i = 0; i < drop.size(); ++i)
    {
        Pose pose;
        pose.bodyDrop = drop[i];
        pose.nearSwing = drop[i];
        pose.farSwing = drop[i];
        pose.blink = i == 5;
        poses.push_back(pose);
    }
    return poses;
}

// Six steps: contact, down and passing for the near foot, then the same for the far one. A planted forward foot
// reaches a texel lower, a lifting foot rises up to two; the hands swing against the feet.
std::vector<Pose> WalkPoses(View view)
{
    const std::array<int, 6> drop = {0, 1, 0, 0, 1, 0};
    const std::array<int, 6> nearLift = {-1, 0, 0, 1, 2, 1};
    const std::array<int, 6> farLift = {1, 2, 1, -1, 0, 0};
    const std::array<int, 6> swing = {1, 1, 0, -1, -1, 0};
    const std::array<int, 6> stride = {3, 2, 0, -3, -2, 0};
    const bool side = view == View::Side;
    std::vector<Pose> poses;
    for (std::size_t i = 0; i < drop.size(); ++i)
    {
        Pose pose;
        pose.bodyDrop = drop[i];
        // Seen from the side a foot only leaves the ground while it swings under the body.
        pose.nearLift = side ? (std::abs(stride[i]) < 3 ? std::max(nearLift[i], 0) : 0) : nearLift[i];
        pose.farLift = side ? (std::abs(stride[i]) < 3 ? std::max(farLift[i], 0) : 0) : farLift[i];
        pose.nearSwing = side ? -stride[i] / 2 : -swing[i];
        pose.farSwing = swing[i];
        pose.nearStride = stride[i];
        pose.farStride = -stride[i];
        poses.push_back(pose);
    }
    return poses;
}

struct TagPlan
{
    const char* name;
    std::vector<Pose> poses;
    View view;
    int durationMs;
};

void WriteChunk(std::ofstream& out, const char* type, const std::vector<unsigned char>& data)
{
    const auto length = static_cast<std::uint32_t>(data.size());
    const unsigned char header[4] = {static_cast<unsigned char>(length >> 24), static_cast<unsigned char>(length >> 16),
                                     static_cast<unsigned char>(length >> 8), static_cast<unsigned char>(length)};
    out.write(reinterpret_cast<const char*>(header), 4);
    out.write(type, 4);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type), 4);
    crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
    const unsigned char tail[4] = {static_cast<unsigned char>(crc >> 24), static_cast<unsigned char>(crc >> 16),
                                   static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)};
    out.write(reinterpret_cast<const char*>(tail), 4);
}

void PushBigEndian(std::vector<unsigned char>& bytes, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<unsigned char>(value >> shift));
}

// An 8-bit RGBA PNG: unfiltered rows, one zlib stream.
bool WritePng(const std::string& path, const Canvas& image)
{
    std::vector<unsigned char> raw;
    for (int y = 0; y < image.height; ++y)
    {
        raw.push_back(0);
        for (int x = 0; x < image.width; ++x)
        {
            const Color c = image.pixels[static_cast<std::size_t>(y * image.width + x)];
            raw.insert(raw.end(), {c.r, c.g, c.b, c.a});
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return false;
    packed.resize(packedSize);

    std::vector<unsigned char> header;
    PushBigEndian(header, static_cast<std::uint32_t>(image.width));
    PushBigEndian(header, static_cast<std::uint32_t>(image.height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter set, no interlace

    std::ofstream out(path, std::ios::binary);
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.write(reinterpret_cast<const char*>(signature), 8);
    WriteChunk(out, "IHDR", header);
    WriteChunk(out, "IDAT", packed);
    WriteChunk(out, "IEND", {});
    return static_cast<bool>(out);
}

nlohmann::ordered_json Box(int x, int y, int w, int h)
{
    return {{"x", x}, {"y", y}, {"w", w}, {"h", h}};
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: generate_player_sheet <assets folder>\n";
        return 2;
    }
    const std::string folder = argv[1];
    const std::vector<TagPlan> tags = {
        {"Idle", IdlePoses(), View::Front, 130},
        {"WalkDown", WalkPoses(View::Front), View::Front, 100},
        {"WalkUp", WalkPoses(View::Back), View::Back, 100},
        {"WalkSide", WalkPoses(View::Side), View::Side, 100},
    };

    std::size_t columns = 0;
    for (const TagPlan& tag : tags) columns = std::max(columns, tag.poses.size());
    Canvas sheet(static_cast<int>(columns) * kFrameWidth, static_cast<int>(tags.size()) * kFrameHeight);

    nlohmann::ordered_json frames = nlohmann::ordered_json::array();
    nlohmann::ordered_json frameTags = nlohmann::ordered_json::array();
    int frameNumber = 0;
    for (std::size_t row = 0; row < tags.size(); ++row)
    {
        const TagPlan& tag = tags[row];
        const int first = frameNumber;
        for (std::size_t col = 0; col < tag.poses.size(); ++col, ++frameNumber)
        {
            const int x = static_cast<int>(col) * kFrameWidth;
            const int y = static_cast<int>(row) * kFrameHeight;
            sheet.Blit(DrawFrame(tag.poses[col], tag.view), x, y);
            frames.push_back({{"filename", "Player " + std::to_string(frameNumber) + ".aseprite"},
                              {"frame", Box(x, y, kFrameWidth, kFrameHeight)},
                              {"rotated", false},
                              {"trimmed", false},
                              {"spriteSourceSize", Box(0, 0, kFrameWidth, kFrameHeight)},
                              {"sourceSize", {{"w", kFrameWidth}, {"h", kFrameHeight}}},
                              {"duration", tag.durationMs}});
        }
        frameTags.push_back({{"name", tag.name},
                             {"from", first},
                             {"to", frameNumber - 1},
                             {"direction", "forward"},
                             {"color", "#000000ff"}});
    }

    const nlohmann::ordered_json document = {{"frames", frames},
                                             {"meta",
                                              {{"app", "http://www.aseprite.org/"},
                                               {"version", "1.3.7"},
                                               {"image", "Player.png"},
                                               {"format", "RGBA8888"},
                                               {"size", {{"w", sheet.width}, {"h", sheet.height}}},
                                               {"scale", "1"},
                                               {"frameTags", frameTags}}}};

    if (!WritePng(folder + "/Player.png", sheet))
    {
        std::cerr << "cannot write " << folder << "/Player.png\n";
        return 1;
    }
    std::ofstream json(folder + "/Player.json");
    json << document.dump(1) << '\n';
    if (!json)
    {
        std::cerr << "cannot write " << folder << "/Player.json\n";
        return 1;
    }
    std::cout << "wrote " << folder << "/Player.png (" << sheet.width << "x" << sheet.height << ") and Player.json ("
              << frameNumber << " frames, " << tags.size() << " tags)\n";
    return 0;
}
