// Reading Aseprite JSON exports: frame order and durations, tag ranges and directions, clips, and bad documents.
#include "animation/aseprite_sheet.h"

#include <cfloat>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using Json = nlohmann::ordered_json;

// A sheet of `count` 16 x 16 frames side by side, each 100 ms, with the given tags.
Json StripSheet(int count, Json tags = Json::array())
{
    // Frame i sits at x = 16 * i, so indices map to distinct rectangles. Every duration is 100 ms.
    Json frames = Json::array();
    for (int i = 0; i < count; ++i)
        frames.push_back({{"frame", {{"x", 16 * i}, {"y", 0}, {"w", 16}, {"h", 16}}}, {"duration", 100}});
    // An empty tag list still writes the frameTags key. Tests that need the key missing erase it
    // afterwards.
    return {{"frames", frames}, {"meta", {{"image", "sheet.png"}, {"frameTags", tags}}}};
}

// With a null direction the key is left out, which exercises the reader's default.
Json Tag(const std::string& name, int from, int to, const char* direction = nullptr)
{
    Json tag = {{"name", name}, {"from", from}, {"to", to}};
    if (direction) tag["direction"] = direction;
    return tag;
}

// Returns the exception's message, or "no error" when nothing throws, so a missing throw shows as
// a wrong string. An exception not derived from std::exception escapes and fails the test.
std::string ErrorOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
    return "no error";
}
} // namespace

// ordered_json keeps members in insertion order. Sorting them would put "a" first and "hero 10"
// before "hero 2".
TEST(AsepriteSheet, ObjectFormKeepsTheMembersInDocumentOrder)
{
    // Sorted keys would put "hero 10" before "hero 2"; the export order must win.
    const Json root = Json::parse(R"({"frames": {
        "hero 2":  {"frame": {"x": 20, "y": 0, "w": 8, "h": 9}},
        "hero 10": {"frame": {"x": 100, "y": 0, "w": 8, "h": 9}},
        "a":       {"frame": {"x": 0, "y": 5, "w": 8, "h": 9}}},
        "meta": {"image": "hero.png"}})");
    const aseprite::SheetFrames frames = aseprite::ReadFrames(root);
    const std::vector<Rectangle> expected = {{20, 0, 8, 9}, {100, 0, 8, 9}, {0, 5, 8, 9}};
    EXPECT_EQ(frames.rects, expected);
}

TEST(AsepriteSheet, ArrayAndObjectFormsGiveTheSameFrames)
{
    const Json array = Json::parse(R"({"frames": [
        {"filename": "coin 0", "frame": {"x": 0, "y": 0, "w": 8, "h": 8}, "duration": 80},
        {"filename": "coin 1", "frame": {"x": 8, "y": 0, "w": 8, "h": 8}, "duration": 120}],
        "meta": {"image": "coin.png"}})");
    const Json object = Json::parse(R"({"frames": {
        "coin 0": {"frame": {"x": 0, "y": 0, "w": 8, "h": 8}, "duration": 80},
        "coin 1": {"frame": {"x": 8, "y": 0, "w": 8, "h": 8}, "duration": 120}},
        "meta": {"image": "coin.png"}})");
    const aseprite::SheetFrames fromArray = aseprite::ReadFrames(array);
    const aseprite::SheetFrames fromObject = aseprite::ReadFrames(object);
    // Both forms must give equal rectangles and durations. The size check rules out two equally
    // empty results.
    EXPECT_EQ(fromArray.rects, fromObject.rects);
    EXPECT_EQ(fromArray.durations, fromObject.durations);
    EXPECT_EQ(fromArray.rects.size(), 2u);
}

TEST(AsepriteSheet, DurationsAreSecondsWithADefaultAndAFloor)
{
    const Json root = Json::parse(R"({"frames": [
        {"frame": {"x": 0, "y": 0, "w": 1, "h": 1}},
        {"frame": {"x": 0, "y": 0, "w": 1, "h": 1}, "duration": 0},
        {"frame": {"x": 0, "y": 0, "w": 1, "h": 1}, "duration": 250},
        {"frame": {"x": 0, "y": 0, "w": 1, "h": 1}, "duration": -40},
        {"frame": {"x": 0, "y": 0, "w": 1, "h": 1}, "duration": 1e300}],
        "meta": {"image": "x.png"}})");
    const std::vector<float> durations = aseprite::ReadFrames(root).durations;
    ASSERT_EQ(durations.size(), 5u);
    // A missing duration counts as 100 ms, which is 0.1 s.
    EXPECT_FLOAT_EQ(durations[0], 0.1f) << "absent";
    // Zero, like the negative value below, is raised to 0.001 s, so no frame lasts zero time.
    EXPECT_FLOAT_EQ(durations[1], 0.001f) << "zero";
    EXPECT_FLOAT_EQ(durations[2], 0.25f);
    EXPECT_FLOAT_EQ(durations[3], 0.001f) << "negative";
    // 1e300 ms is 1e297 s, which is beyond a float, so the expected result is FLT_MAX rather than
    // infinity.
    EXPECT_FLOAT_EQ(durations[4], FLT_MAX) << "beyond a float";
}

TEST(AsepriteSheet, FrameSequencesFollowRangeAndDirection)
{
    const struct
    {
        const char* label;
        int from, to;
        const char* direction;
        std::vector<int> expected;
    } cases[] = {
        {"forward", 1, 4, "forward", {1, 2, 3, 4}},
        {"swapped range", 4, 1, "", {1, 2, 3, 4}},
        {"swapped reverse", 4, 1, "reverse", {4, 3, 2, 1}},
        {"pingpong", 0, 3, "pingpong", {0, 1, 2, 3, 2, 1}},
        {"pingpong of two", 0, 1, "pingpong", {0, 1}},
        {"pingpong of one", 2, 2, "pingpong", {2}},
        {"reverse of one", 3, 3, "reverse", {3}},
        {"unknown direction", 0, 2, "sideways", {0, 1, 2}},
        {"pingpong_reverse plays forward", 0, 2, "pingpong_reverse", {0, 1, 2}},
    };
    // The cases show the range is first ordered low to high. Forward and unknown directions play
    // it upward and reverse plays it downward. Pingpong goes up and back without repeating either
    // end, so {0, 1, 2, 3} becomes {0, 1, 2, 3, 2, 1}, and a two-frame range has no inner frames
    // to return through.
    for (const auto& c : cases)
        EXPECT_EQ(aseprite::BuildFrameSequence(c.from, c.to, c.direction, 5), c.expected) << c.label;
}

TEST(AsepriteSheet, TagsKeepDocumentOrderAndDuplicateNames)
{
    // Two tags share the name Walk. The reader must keep both, in document order, rather than
    // merging them or keeping only one.
    const Json root = StripSheet(6, {Tag("Walk", 0, 2), Tag("Idle", 5, 3, "reverse"), Tag("Walk", 3, 4)});
    const std::vector<aseprite::SheetTag> tags = aseprite::ReadTags(root, 6, "sheet");
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[0].name, "Walk");
    EXPECT_EQ(tags[0].frames, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(tags[1].name, "Idle");
    // Idle is written 5 to 3 with reverse, so the ordered range 3..5 is played downward.
    EXPECT_EQ(tags[1].frames, (std::vector<int>{5, 4, 3}));
    EXPECT_EQ(tags[2].name, "Walk");
    EXPECT_EQ(tags[2].frames, (std::vector<int>{3, 4}));
}

TEST(AsepriteSheet, SheetWithoutTagsPlaysEveryFrameUnderItsFileName)
{
    Json noKey = StripSheet(3);
    noKey["meta"].erase("frameTags");
    Json notArray = StripSheet(3);
    // frameTags present but an object is treated like no tags at all, not as an error.
    notArray["meta"]["frameTags"] = Json::object();
    const std::pair<const char*, Json> cases[] = {
        {"no frameTags", noKey}, {"frameTags not an array", notArray}, {"empty frameTags", StripSheet(3)}};
    for (const auto& [label, root] : cases)
    {
        // Every case falls back to one tag, named by the third argument, that covers frames 0 to
        // 2.
        const std::vector<aseprite::SheetTag> tags = aseprite::ReadTags(root, 3, "Player");
        ASSERT_EQ(tags.size(), 1u) << label;
        EXPECT_EQ(tags[0].name, "Player") << label;
        EXPECT_EQ(tags[0].frames, (std::vector<int>{0, 1, 2})) << label;
    }
}

TEST(AsepriteSheet, ClipOfATagCarriesItsFramesDurationsAndRate)
{
    const std::vector<Rectangle> rects = {{0, 0, 4, 4}, {4, 0, 4, 4}, {8, 0, 4, 4}};
    const std::vector<float> durations = {0.1f, 0.1f, 0.2f};
    // Tag frame order {2, 0, 1} picks rectangles and durations by index, so the clip starts with
    // the third frame.
    const AnimationClip clip = aseprite::BuildClip(rects, durations, {"Run", {2, 0, 1}});
    EXPECT_EQ(clip.name, "Run");
    EXPECT_EQ(clip.frames, (std::vector<Rectangle>{{8, 0, 4, 4}, {0, 0, 4, 4}, {4, 0, 4, 4}}));
    EXPECT_EQ(clip.frameDurations, (std::vector<float>{0.2f, 0.1f, 0.1f}));
    EXPECT_EQ(clip.firstFrame, (Rectangle{8, 0, 4, 4}));
    EXPECT_EQ(clip.frameCount, 3);
    // The tag's frames last 0.2 + 0.1 + 0.1 = 0.4 s in all, and 3 frames / 0.4 s = 7.5 frames per
    // second.
    EXPECT_FLOAT_EQ(clip.framesPerSecond, 7.5f);
    EXPECT_EQ(clip.frameStep, (Vector2{0, 0}));
    EXPECT_TRUE(clip.loop);
}

TEST(AsepriteSheet, FramesPerSecondFallsBackWithoutPositiveTime)
{
    // With no durations, or only zero ones, there is no positive time to divide by, so the rate
    // falls back to 12.
    EXPECT_FLOAT_EQ(aseprite::ResolveFramesPerSecond({}), 12.0f);
    EXPECT_FLOAT_EQ(aseprite::ResolveFramesPerSecond({0.0f, 0.0f}), 12.0f);
    // Two frames over 0.5 s give 4 frames per second.
    EXPECT_FLOAT_EQ(aseprite::ResolveFramesPerSecond({0.25f, 0.25f}), 4.0f);
}

TEST(AsepriteSheetErrors, RangesOutsideTheSheetLoadButCannotBecomeClips)
{
    const struct
    {
        const char* label;
        Json tag;
    } cases[] = {
        {"to equals the frame count", Tag("Edge", 1, 4)},
        {"negative from", Tag("Below", -1, 2)},
        {"far beyond", Tag("Far", 0, 2000000000)},
        {"far beyond, reversed", Tag("FarBack", 2000000000, 0, "reverse")},
        {"far beyond, ping-pong", Tag("FarPing", -2000000000, 2000000000, "pingpong")},
    };
    for (const auto& c : cases)
    {
        // The sheet has 4 frames, indices 0 to 3, so a "to" of 4 is one past the end.
        const Json root = StripSheet(4, {c.tag});
        const aseprite::SheetFrames frames = aseprite::ReadFrames(root);
        const std::vector<aseprite::SheetTag> tags = aseprite::ReadTags(root, 4, "sheet");
        ASSERT_EQ(tags.size(), 1u) << c.label;
        // The range is not spelled out: a two-billion-frame tag must not cost two billion indices.
        EXPECT_LE(tags[0].frames.size(), 1u) << c.label;
        const std::string name = c.tag["name"].get<std::string>();
        // Reading the tag succeeds. Only BuildClip refuses it, with a message that names the tag.
        EXPECT_EQ(ErrorOf([&] { aseprite::BuildClip(frames.rects, frames.durations, tags[0]); }),
                  "Aseprite tag '" + name + "' references an invalid frame index")
            << c.label;
    }
}

TEST(AsepriteSheetErrors, TagWithoutFramesIsRefused)
{
    EXPECT_EQ(ErrorOf([] {
                  // A tag with an empty frame list is refused even though the sheet holds a valid
                  // frame.
                  aseprite::BuildClip({{0, 0, 1, 1}}, {0.1f}, {"Empty", {}});
              }),
              "Aseprite tag 'Empty' does not contain frames");
}

TEST(AsepriteSheetErrors, BrokenDocumentsGiveTheirMessages)
{
    const struct
    {
        const char* label;
        const char* json;
        const char* message;
    } cases[] = {
        {"no frames", R"({"meta": {"image": "a.png"}})", "Aseprite JSON must contain 'frames' and 'meta'"},
        {"no meta", R"({"frames": []})", "Aseprite JSON must contain 'frames' and 'meta'"},
        {"root is an array", R"([1, 2])", "Aseprite JSON must contain 'frames' and 'meta'"},
        {"frames is a string", R"({"frames": "x", "meta": {}})",
         "Aseprite JSON field 'frames' must be an array or object"},
        {"frames is null", R"({"frames": null, "meta": {}})",
         "Aseprite JSON field 'frames' must be an array or object"},
        {"empty array", R"({"frames": [], "meta": {}})", "Aseprite JSON does not contain any frames"},
        {"empty object", R"({"frames": {}, "meta": {}})", "Aseprite JSON does not contain any frames"},
        {"negative width", R"({"frames": [{"frame": {"x": 0, "y": 0, "w": -8, "h": 8}}], "meta": {}})",
         "Aseprite frame 0 has an invalid rectangle"},
        {"negative height", R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 8, "h": 8}},
                                           {"frame": {"x": 0, "y": 0, "w": 8, "h": -1}}], "meta": {}})",
         "Aseprite frame 1 has an invalid rectangle"},
        {"beyond a float", R"({"frames": [{"frame": {"x": 1e300, "y": 0, "w": 8, "h": 8}}], "meta": {}})",
         "Aseprite frame 0 has an invalid rectangle"},
    };
    // Each document must fail inside ReadFrames with its exact message. Negative sizes and
    // coordinates beyond a float count as invalid rectangles.
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf([&] { aseprite::ReadFrames(Json::parse(c.json)); }), c.message) << c.label;
}

TEST(AsepriteSheetErrors, MissingKeysAndWrongTypesRaiseJsonErrors)
{
    const struct
    {
        const char* label;
        const char* json;
    } cases[] = {
        {"frame entry without frame", R"({"frames": [{"duration": 100}], "meta": {"image": "a.png"}})"},
        {"frame without h", R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 8}}], "meta": {"image": "a.png"}})"},
        {"x is a string", R"({"frames": [{"frame": {"x": "0", "y": 0, "w": 8, "h": 8}}], "meta": {"image": "a"}})"},
        {"frame entry is a number", R"({"frames": [7], "meta": {"image": "a.png"}})"},
        {"duration is a string",
         R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 8, "h": 8}, "duration": "x"}], "meta": {"image": "a"}})"},
        {"no image", R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 8, "h": 8}}], "meta": {}})"},
        {"image is a number", R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 8, "h": 8}}], "meta": {"image": 3}})"},
        {"meta is a string", R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 8, "h": 8}}], "meta": "m"})"},
        {"tag without name", R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 8, "h": 8}}],
                                 "meta": {"image": "a", "frameTags": [{"from": 0, "to": 0}]}})"},
        {"tag without to", R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 8, "h": 8}}],
                               "meta": {"image": "a", "frameTags": [{"name": "A", "from": 0}]}})"},
        {"from is a string", R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 8, "h": 8}}],
                                 "meta": {"image": "a", "frameTags": [{"name": "A", "from": "0", "to": 0}]}})"},
        {"tag is a number", R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 8, "h": 8}}],
                                "meta": {"image": "a", "frameTags": [5]}})"},
    };
    for (const auto& c : cases)
    {
        const Json root = Json::parse(c.json);
        // All three reads sit in one block, so whichever stage meets the bad key or type must
        // raise a nlohmann exception and not a message of its own. ReadTags takes the frame count
        // from the frames just read.
        EXPECT_THROW(
            {
                const aseprite::SheetFrames frames = aseprite::ReadFrames(root);
                aseprite::ReadImage(root);
                aseprite::ReadTags(root, static_cast<int>(frames.rects.size()), "a");
            },
            nlohmann::ordered_json::exception)
            << c.label;
    }
}

// Copying a deeply nested value recurses once per level: ten thousand levels overflowed the stack while the parsed
// object grew. Nesting is refused before anything is built; a real sheet's depth, and brackets inside strings, pass.
TEST(AsepriteSheetErrors, DeepNestingIsRefusedBeforeTheTreeIsBuilt)
{
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // The deep array sits in a member followed by another member, so the refusal must come before
    // the object is complete.
    const std::string deepMember = R"({"a": )" + nested(10000) + R"(, "b": 0})";
    // ParseSheet puts the file name before the message.
    EXPECT_EQ(ErrorOf([&] { aseprite::ParseSheet(deepMember, "deep.json"); }),
              "deep.json: Aseprite JSON nested deeper than 64 levels");
    // 65 levels is one past the limit.
    EXPECT_EQ(ErrorOf([&] { aseprite::ParseSheet(nested(65), "a.json"); }),
              "a.json: Aseprite JSON nested deeper than 64 levels");

    // Exactly 64 levels parse. The outermost array holds the single 63-level array, so its size is
    // 1.
    EXPECT_EQ(aseprite::ParseSheet(nested(64), "a.json").size(), 1u);
    // One hundred '[' characters and an escaped quote followed by '{' sit inside a string value.
    // Depth counting must skip string contents, escaped quotes included.
    const std::string bracketsInStrings = R"({"meta": {"image": ")" + std::string(100, '[') + R"(\"{"}})";
    // The image name comes back decoded: the escaped quote is an ordinary '"' character.
    EXPECT_EQ(aseprite::ReadImage(aseprite::ParseSheet(bracketsInStrings, "a.json")), std::string(100, '[') + "\"{");
}
