// command_line.cpp: parses the game's options; every value is checked before the game starts.
#include "app/command_line.h"

#include "platform/float_chars.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace
{

// The whole text must be consumed. "12x" fails because ptr stops at 'x', an empty text fails with
// invalid_argument, and out-of-range values fail with result_out_of_range.
bool ParseInt(std::string_view text, int& out)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc{} && ptr == end;
}

// Text that parses to an infinity or NaN is refused by the isfinite test.
bool ParseFloat(std::string_view text, float& out)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = FloatFromChars(text.data(), end, out);
    return ec == std::errc{} && ptr == end && std::isfinite(out);
}

// misused stays at its default true, which the header marks as a usage error.
CommandLineResult Fail(std::string message) { return {std::nullopt, std::move(message)}; }

}  // namespace

const char* CommandLineUsage()
{
    return "Usage: gloamreach [options]\n"
           "  --headless          no window and no sound output; frames run as fast as possible\n"
           "  --frames N          run N frames, then quit\n"
           "  --fixed-dt S        every frame lasts S seconds for the game\n"
           "  --input FILE        scripted keys, one \"FRAME KEY down|up\" a line (# starts a comment)\n"
           "  --screenshot FILE   save the last frame as PNG\n"
           "  --dump-state FILE   write the game state as JSON at exit\n"
           "  --profile FILE      write the frame stages' timings (median, 95th percentile, maximum) as JSON at exit\n"
           "  --map PATH          load this Tiled map instead of assets/maps/map.tmx\n"
           "  --watch, --no-watch reload the map, sheet and sounds when they are saved (on with a window)\n"
           "  --realtime          pace headless frames at 60 per second, as a window does\n"
           "  --render-map MAP OUT.png  draw the whole map into a PNG, then quit (no window)\n"
           "  --help              show this help\n";
}

CommandLineResult ParseCommandLine(int argc, const char* const* argv)
{
    LaunchOptions options;
    // Starts at 1 to skip the program name.
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view option = argv[i];
        if (option == "--headless")
        {
            options.headless = true;
            continue;
        }
        if (option == "--help" || option == "-h")
        {
            // Parsing goes on, so a bad option after --help still fails.
            options.showHelp = true;
            continue;
        }
        if (option == "--watch" || option == "--no-watch")
        {
            // The last of --watch and --no-watch wins; with neither, watch stays unset.
            options.watch = option == "--watch";
            continue;
        }
        if (option == "--realtime")
        {
            options.realtime = true;
            continue;
        }
        if (option == "--render-map")
        {
            // Two more arguments are needed: with argc 3 and i 1, i + 2 is 3 and this fails.
            if (i + 2 >= argc) return Fail("--render-map needs a map and an output PNG");
            options.renderMapPath = argv[++i];
            options.renderOutputPath = argv[++i];
            continue;
        }
        const bool takesValue = option == "--frames" || option == "--fixed-dt" || option == "--input" ||
                                option == "--screenshot" || option == "--dump-state" || option == "--map" ||
                                option == "--profile";
        if (!takesValue) return Fail("unknown option: " + std::string(option));
        // The next argument is taken as the value even when it looks like an option: "--map
        // --headless" sets mapPath to "--headless".
        if (i + 1 >= argc) return Fail("missing value for " + std::string(option));
        const std::string_view value = argv[++i];

        if (option == "--frames")
        {
            // 0 frames is accepted; an explicit -1 is refused even though -1 is the default.
            if (!ParseInt(value, options.frames) || options.frames < 0)
                return Fail("--frames needs a whole number of at least 0, got: " + std::string(value));
        }
        else if (option == "--fixed-dt")
        {
            if (!ParseFloat(value, options.fixedDt) || options.fixedDt <= 0.0f)
                return Fail("--fixed-dt needs a positive number of seconds, got: " + std::string(value));
        }
        else if (value.empty() && option != "--map")
            return {std::nullopt, std::string(option) + " needs a file name, got an empty one", false};
        else if (option == "--input") options.inputPath = value;
        else if (option == "--screenshot") options.screenshotPath = value;
        else if (option == "--dump-state") options.dumpStatePath = value;
        else if (option == "--profile") options.profilePath = value;
        else options.mapPath = value;
    }
    // Success: options present and the error empty.
    return {options, {}};
}
