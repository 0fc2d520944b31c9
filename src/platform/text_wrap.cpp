// text_wrap.cpp: greedy line breaking, word by word, with long words broken between UTF-8 characters on request.
#include "platform/text_wrap.h"

namespace
{

// A UTF-8 continuation byte has the top bits 10; FittingPrefix never ends a prefix before one, so
// every cut lands between whole characters.
bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

// The longest prefix of `word` (whole characters, at least one) that fits.
std::size_t FittingPrefix(std::string_view word, float maxWidth, const std::function<float(std::string_view)>& measure)
{
    // fits starts at 0, so the first whole character is taken without measuring and the result
    // holds at least one character even when that alone is too wide. For "abc" where only "a"
    // fits: end 1 gives fits 1, then end 2 measures "ab", finds it too wide and stops, returning
    // 1. An empty word returns 0.
    std::size_t fits = 0;
    for (std::size_t end = 1; end <= word.size(); ++end)
    {
        // Ends that fall inside a multi-byte character are skipped; end equal to the word's size
        // is always a boundary.
        if (end < word.size() && IsContinuationByte(word[end])) continue;
        if (fits > 0 && measure(word.substr(0, end)) > maxWidth) break;
        fits = end;
    }
    return fits;
}

struct LineBuilder
{
    float maxWidth;
    // Held by reference, so a LineBuilder must not outlive the measure function passed to
    // WrapText.
    const std::function<float(std::string_view)>& measure;
    LongWords longWords;
    std::vector<WrappedLine> lines;
    std::string current;

    void Flush(bool endsParagraph)
    {
        lines.push_back({current, endsParagraph});
        current.clear();
    }

    void AddWord(std::string_view word)
    {
        // An empty line always takes the word, however wide. Otherwise the word joins with one
        // space if the joined text fits; if not, the line is flushed and the retry lands on the
        // now empty line, so the recursion goes only one level deep.
        const std::string joined = current.empty() ? std::string(word) : current + " " + std::string(word);
        if (current.empty() || measure(joined) <= maxWidth)
        {
            current = joined;
            if (longWords == LongWords::Break) BreakCurrent();
            return;
        }
        Flush(false);
        AddWord(word);
    }

    // Moves whole-line pieces of an over-long current line out, leaving the rest to be continued.
    void BreakCurrent()
    {
        while (measure(current) > maxWidth)
        {
            // Each pass flushes the longest fitting prefix. With "abcdef" where two characters
            // fit, it flushes "ab" and then "cd", and leaves "ef" for the next word to join. When
            // a single character is wider than the line, fits equals the size and the return stops
            // the loop from spinning.
            const std::size_t fits = FittingPrefix(current, maxWidth, measure);
            if (fits >= current.size()) return;
            const std::string rest = current.substr(fits);
            current.resize(fits);
            Flush(false);
            current = rest;
        }
    }
};

} // namespace

std::vector<WrappedLine> WrapText(std::string_view text, float maxWidth,
                                  const std::function<float(std::string_view)>& measure, LongWords longWords)
{
    LineBuilder builder{maxWidth, measure, longWords, {}, {}};
    while (true)
    {
        const std::size_t newline = text.find('\n');
        std::string_view paragraph = text.substr(0, newline);
        while (!paragraph.empty())
        {
            // Splitting at single spaces yields empty words for runs of spaces, and those are
            // dropped, so repeated spaces collapse to one.
            const std::size_t space = paragraph.find(' ');
            const std::string_view word = paragraph.substr(0, space);
            if (!word.empty()) builder.AddWord(word);
            paragraph.remove_prefix(space == std::string_view::npos ? paragraph.size() : space + 1);
        }
        // Every paragraph ends in a flush, so "\n\n" gives empty lines marked endsParagraph, and
        // empty text gives one empty line.
        builder.Flush(true);
        if (newline == std::string_view::npos) break;
        text.remove_prefix(newline + 1);
    }
    return builder.lines;
}
