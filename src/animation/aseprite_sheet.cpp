// aseprite_sheet.cpp: frames, tags and clips of an Aseprite JSON export.
#include "animation/aseprite_sheet.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace aseprite
{
namespace
{
using Json = nlohmann::ordered_json;

constexpr double kDefaultDurationMs = 100.0;
constexpr double kMinDurationSeconds = 0.001;
constexpr float kFallbackFramesPerSecond = 12.0f;

// An Aseprite export nests five levels (meta, frameTags, a tag, ...); user data leaves room for a few more.
constexpr int kMaxNesting = 64;

// Far beyond any real sheet, yet small enough that range arithmetic on it cannot overflow.
constexpr std::int64_t kIndexLimit = std::int64_t{1} << 40;

bool IsFiniteFloat(double value)
{
    return std::isfinite(value) && std::abs(value) <= FLT_MAX;
}

Rectangle ReadRectangle(const Json& entry, std::size_t index)
{
    const Json& frame = entry.at("frame");
    const double x = frame.at("x").get<double>();
    const double y = frame.at("y").get<double>();
    const double w = frame.at("w").get<double>();
    const double h = frame.at("h").get<double>();
    // A negative size would mirror the frame on screen and a huge one cannot be a float: neither is a frame.
    const bool valid =
        IsFiniteFloat(x) && IsFiniteFloat(y) && IsFiniteFloat(w) && IsFiniteFloat(h) && w >= 0.0 && h >= 0.0;
    if (!valid) throw std::runtime_error("Aseprite frame " + std::to_string(index) + " has an invalid rectangle");
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
}

float ReadDurationSeconds(const Json& entry)
{
    const double milliseconds = entry.value("duration", kDefaultDurationMs);
    const double seconds = std::max(kMinDurationSeconds, milliseconds / 1000.0);
    return static_cast<float>(std::min(seconds, static_cast<double>(FLT_MAX)));
}

// Tag indices are integers; anything beyond any sheet is pinned so that later range checks cannot overflow.
std::int64_t ReadFrameIndex(const Json& value)
{
    if (value.is_number_unsigned())
        return static_cast<std::int64_t>(std::min<std::uint64_t>(value.get<std::uint64_t>(), kIndexLimit));
    if (value.is_number_integer()) return std::clamp(value.get<std::int64_t>(), -kIndexLimit, kIndexLimit);
    const double number = value.get<double>();
    if (number >= static_cast<double>(kIndexLimit)) return kIndexLimit;
    if (!(number > static_cast<double>(-kIndexLimit))) return -kIndexLimit;
    return static_cast<std::int64_t>(number);
}

std::vector<int> AllFrames(int frameCount)
{
    std::vector<int> frames(static_cast<std::size_t>(std::max(frameCount, 0)));
    for (int i = 0; i < frameCount; ++i) frames[static_cast<std::size_t>(i)] = i;
    return frames;
}

// The deepest nesting of arrays and objects in JSON text, counted without building anything. Brackets inside
// strings do not count; the parser rejects whatever else is malformed.
int NestingDepth(std::string_view text)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (inString)
        {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
            deepest = std::max(deepest, ++depth);
        else if (c == ']' || c == '}')
            --depth;
    }
    return deepest;
}

std::runtime_error InvalidIndexError(const std::string& tagName)
{
    return std::runtime_error("Aseprite tag '" + tagName + "' references an invalid frame index");
}
} // namespace

Json ParseSheet(std::string_view text, const std::string& sourceName)
{
    if (NestingDepth(text) > kMaxNesting)
        throw std::runtime_error(sourceName + ": Aseprite JSON nested deeper than " + std::to_string(kMaxNesting) +
                                 " levels");
    return Json::parse(text);
}

SheetFrames ReadFrames(const Json& root)
{
    if (!root.contains("frames") || !root.contains("meta"))
        throw std::runtime_error("Aseprite JSON must contain 'frames' and 'meta'");
    const Json& entries = root.at("frames");
    if (!entries.is_array() && !entries.is_object())
        throw std::runtime_error("Aseprite JSON field 'frames' must be an array or object");
    if (entries.empty()) throw std::runtime_error("Aseprite JSON does not contain any frames");

    SheetFrames frames;
    frames.rects.reserve(entries.size());
    frames.durations.reserve(entries.size());
    // Iterating an object visits its member values in document order; the member names are labels only.
    for (const Json& entry : entries)
    {
        frames.rects.push_back(ReadRectangle(entry, frames.rects.size()));
        frames.durations.push_back(ReadDurationSeconds(entry));
    }
    return frames;
}

std::string ReadImage(const Json& root)
{
    return root.at("meta").at("image").get<std::string>();
}

std::vector<SheetTag> ReadTags(const Json& root, int frameCount, std::string_view untaggedName)
{
    std::vector<SheetTag> tags;
    const Json& meta = root.at("meta");
    const auto found = meta.find("frameTags");
    if (found != meta.end() && found->is_array())
    {
        for (const Json& tag : *found)
        {
            const std::string direction = tag.value("direction", std::string("forward"));
            std::vector<int> frames =
                BuildFrameSequence(ReadFrameIndex(tag.at("from")), ReadFrameIndex(tag.at("to")), direction, frameCount);
            tags.push_back({tag.at("name").get<std::string>(), std::move(frames)});
        }
    }
    if (tags.empty()) tags.push_back({std::string(untaggedName), AllFrames(frameCount)});
    return tags;
}

std::vector<int> BuildFrameSequence(std::int64_t from, std::int64_t to, std::string_view direction, int frameCount)
{
    if (to < from) std::swap(from, to);
    if (from < 0) return {-1};
    if (to >= frameCount) return {frameCount};

    const int first = static_cast<int>(from);
    const int last = static_cast<int>(to);
    std::vector<int> sequence;
    if (direction == "reverse")
    {
        for (int i = last; i >= first; --i) sequence.push_back(i);
        return sequence;
    }
    for (int i = first; i <= last; ++i) sequence.push_back(i);
    // Ping-pong turns on the end frames without showing them twice: 0..3 plays 0 1 2 3 2 1.
    if (direction == "pingpong")
        for (int i = last - 1; i > first; --i) sequence.push_back(i);
    return sequence;
}

float ResolveFramesPerSecond(const std::vector<float>& durations)
{
    float sum = 0.0f;
    for (const float duration : durations) sum += duration;
    if (durations.empty() || !(sum > 0.0f)) return kFallbackFramesPerSecond;
    return static_cast<float>(durations.size()) / sum;
}

AnimationClip BuildClip(const std::vector<Rectangle>& rects, const std::vector<float>& durations, const SheetTag& tag)
{
    AnimationClip clip;
    clip.name = tag.name;
    const std::size_t sheetSize = std::min(rects.size(), durations.size());
    for (const int index : tag.frames)
    {
        if (index < 0 || static_cast<std::size_t>(index) >= sheetSize) throw InvalidIndexError(tag.name);
        clip.frames.push_back(rects[static_cast<std::size_t>(index)]);
        clip.frameDurations.push_back(durations[static_cast<std::size_t>(index)]);
    }
    if (clip.frames.empty()) throw std::runtime_error("Aseprite tag '" + tag.name + "' does not contain frames");

    clip.firstFrame = clip.frames.front();
    clip.frameCount = static_cast<int>(clip.frames.size());
    clip.framesPerSecond = ResolveFramesPerSecond(clip.frameDurations);
    clip.loop = true;
    return clip;
}

} // namespace aseprite
