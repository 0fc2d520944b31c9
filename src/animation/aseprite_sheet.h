// aseprite_sheet.h: reading an Aseprite JSON sprite-sheet export into frames and tags, and turning a tag into an
// animation clip. Pure data work on an already parsed document: no file, no texture, no window, so it can be
// tested and fuzzed on its own. AsperiteAnimationLoader wraps it with the file and the texture.
#pragma once

#include "ecs/components.h"
#include "platform/types.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace aseprite
{

// Every frame rectangle of a sheet in document order, with each frame's duration in seconds.
struct SheetFrames
{
    std::vector<Rectangle> rects;
    std::vector<float> durations;
};

// One animation tag: its name and the sheet frame indices in playing order (never empty).
struct SheetTag
{
    std::string name;
    std::vector<int> frames;
};

// The parsed text of a sheet. Nesting deeper than any sheet needs is refused before the tree is built, because
// copying a nested value recurses once per level and would overflow the stack; the message starts with sourceName.
nlohmann::ordered_json ParseSheet(std::string_view text, const std::string& sourceName);

// The frames of root["frames"] (array elements, or object members in document order). Throws the loader's
// messages for a root without "frames"/"meta", a "frames" of the wrong kind or without entries, and a frame
// whose rectangle is not a finite, non-negative size; missing keys and wrong types raise the JSON library's errors.
SheetFrames ReadFrames(const nlohmann::ordered_json& root);

// meta.image: the sheet image, relative to the JSON file's directory.
std::string ReadImage(const nlohmann::ordered_json& root);

// The tags of meta.frameTags in document order; a sheet without tags gets one tag named `untaggedName` that plays
// every frame in order.
std::vector<SheetTag> ReadTags(const nlohmann::ordered_json& root, int frameCount, std::string_view untaggedName);

// The frame indices of a tag's range from..to (swapped when reversed) played in `direction`. A range reaching
// outside 0..frameCount-1 yields one out-of-range index instead of the walk, so that building its clip reports it
// without first spelling out a range that may span billions of frames.
std::vector<int> BuildFrameSequence(std::int64_t from, std::int64_t to, std::string_view direction, int frameCount);

// Frames per second of a clip whose frames last `durations` seconds: count / sum, or 12 when that sum is not > 0.
float ResolveFramesPerSecond(const std::vector<float>& durations);

// The looping clip of one tag over the sheet's frames. Throws when the tag names a frame outside the sheet or has
// no frames.
AnimationClip BuildClip(const std::vector<Rectangle>& rects, const std::vector<float>& durations, const SheetTag& tag);

} // namespace aseprite
