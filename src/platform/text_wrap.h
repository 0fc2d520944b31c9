// text_wrap.h: breaking text into lines that fit a width, for any font: the caller measures. Used by the map's
// text objects (word wrap as the Tiled editor does it) and by screen notices that must show whole.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class LongWords
{
    Overflow, // a word wider than the line stays whole and sticks out, as the editor's word wrap does
    Break,    // a word wider than the line is broken between letters, so nothing is lost off the edge
};

struct WrappedLine
{
    std::string text;
    bool endsParagraph = false; // the last line before a newline or the end (justified text leaves it ragged)
};

// Lines of `text` no wider than `maxWidth`, broken at spaces; every newline starts a new line. The spaces where a
// line broke are dropped.
std::vector<WrappedLine> WrapText(std::string_view text, float maxWidth,
                                  const std::function<float(std::string_view)>& measure, LongWords longWords);
