// json_scanner.cpp: the JSON grammar of RFC 8259, read in one loop over the text with an explicit stack of open
// objects and arrays, so no nesting reaches the call stack. Positions are turned into lines and columns only for a
// failure message.
#include "tiled/json_scanner.h"

#include <array>
#include <cstring>

namespace tiled
{
namespace
{

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Printable ASCII other than the quote and the backslash: the bytes a string may hold without a second look.
constexpr std::array<bool, 256> MakePlainStringBytes()
{
    std::array<bool, 256> plain{};
    for (int byte = 0x20; byte < 0x80; ++byte) plain[static_cast<std::size_t>(byte)] = byte != '"' && byte != '\\';
    return plain;
}

constexpr std::array<bool, 256> kPlainStringBytes = MakePlainStringBytes();

// The first byte at or after p that ends a run of plain string bytes (or end).
const char* SkipPlainStringBytes(const char* p, const char* end)
{
    while (p < end && kPlainStringBytes[static_cast<unsigned char>(*p)]) ++p;
    return p;
}

class Scanner
{
  public:
    Scanner(std::string_view text, JsonHandler& target)
        : begin(text.data()), at(text.data()), end(text.data() + text.size()), handler(target)
    {
    }

    void Run();

  private:
    enum class State
    {
        Value,
        FirstInArray,
        FirstInObject,
        Key,
        AfterValue,
    };

    [[noreturn]] void Fail(const char* where, const std::string& what) const;
    [[noreturn]] void Unexpected(const char* expected) const;
    // Pretty-printed files are mostly indentation: runs of spaces are stepped over eight bytes at a time. A local
    // cursor, as the handler's calls would otherwise make the compiler store `at` after every byte.
    const char* SkipSpace(const char* p) const
    {
        while (p < end && IsSpace(*p))
        {
            ++p;
            while (end - p >= 8 && std::memcmp(p, "        ", 8) == 0) p += 8;
        }
        return p;
    }
    void SkipSpace()
    {
        at = SkipSpace(at);
    }
    State ReadValue();
    State AfterValue();
    bool ReadWholeNumbers();
    void ReadNumber();
    void ReadLiteral(std::string_view word);
    std::string_view ReadString();
    std::string_view ReadEscapedString(const char* start);
    void AppendEscape();
    const char* SkipUtf8(const char* p) const;

    const char* begin;
    const char* at;
    const char* end;
    JsonHandler& handler;
    std::vector<char> open; // '{' or '[' for each open object or array
    std::string unescaped;  // a string with escapes, decoded
};

void Scanner::Fail(const char* where, const std::string& what) const
{
    std::size_t line = 1;
    const char* lineStart = begin;
    for (const char* p = begin; p < where; ++p)
    {
        if (*p == '\n') ++line, lineStart = p + 1;
    }
    throw JsonSyntaxError("parse error at line " + std::to_string(line) + ", column " +
                          std::to_string(where - lineStart + 1) + ": " + what);
}

void Scanner::Unexpected(const char* expected) const
{
    std::string found = "end of input";
    if (at < end)
    {
        const auto byte = static_cast<unsigned char>(*at);
        static const char* const kHex = "0123456789ABCDEF";
        found = byte >= 0x20 && byte < 0x7F ? std::string("'") + *at + "'"
                                            : std::string("byte 0x") + kHex[byte >> 4] + kHex[byte & 15];
    }
    Fail(at, "unexpected " + found + "; expected " + expected);
}

void Scanner::Run()
{
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (std::string_view(begin, static_cast<std::size_t>(end - begin)).substr(0, 3) == kByteOrderMark) at += 3;
    State state = State::Value;
    for (;;)
    {
        SkipSpace();
        switch (state)
        {
        case State::Value:
            state = ReadValue();
            break;
        case State::FirstInArray:
            if (at < end && *at == ']')
            {
                ++at, open.pop_back(), handler.EndArray();
                state = State::AfterValue;
                break;
            }
            state = State::Value;
            break;
        case State::FirstInObject:
            if (at < end && *at == '}')
            {
                ++at, open.pop_back(), handler.EndObject();
                state = State::AfterValue;
                break;
            }
            state = State::Key;
            break;
        case State::Key:
            if (at == end || *at != '"') Unexpected("a member name in quotes");
            ++at;
            handler.Key(ReadString());
            SkipSpace();
            if (at == end || *at != ':') Unexpected("':'");
            ++at;
            state = State::Value;
            break;
        case State::AfterValue:
            if (open.empty())
            {
                if (at != end) Unexpected("end of input");
                return;
            }
            state = AfterValue();
            break;
        }
    }
}

Scanner::State Scanner::AfterValue()
{
    const char close = open.back() == '[' ? ']' : '}';
    if (at < end && *at == ',')
    {
        ++at;
        return close == ']' ? State::Value : State::Key;
    }
    if (at == end || *at != close) Unexpected(close == ']' ? "',' or ']'" : "',' or '}'");
    ++at;
    open.pop_back();
    if (close == ']')
        handler.EndArray();
    else
        handler.EndObject();
    return State::AfterValue;
}

Scanner::State Scanner::ReadValue()
{
    if (at == end) Unexpected("a value");
    switch (*at)
    {
    case '{':
        ++at, open.push_back('{'), handler.StartObject();
        return State::FirstInObject;
    case '[':
        ++at, open.push_back('['), handler.StartArray();
        return State::FirstInArray;
    case '"':
        ++at;
        handler.String(ReadString());
        return State::AfterValue;
    case 't':
        ReadLiteral("true"), handler.Flag(true);
        return State::AfterValue;
    case 'f':
        ReadLiteral("false"), handler.Flag(false);
        return State::AfterValue;
    case 'n':
        ReadLiteral("null"), handler.Null();
        return State::AfterValue;
    default:
        if (*at != '-' && !IsDigit(*at)) Unexpected("a value");
        if (!open.empty() && open.back() == '[' && ReadWholeNumbers()) return State::AfterValue;
        ReadNumber();
        return State::AfterValue;
    }
}

void Scanner::ReadLiteral(std::string_view word)
{
    if (static_cast<std::size_t>(end - at) < word.size() || std::memcmp(at, word.data(), word.size()) != 0)
        Fail(at, "invalid literal; expected '" + std::string(word) + "'");
    at += word.size();
}

// Tile data is an array of many thousands of gids: the whole numbers from 0 up that follow one another in an
// array are read in this tight loop and handed over in runs. It stops after the last one, before the comma of
// anything else (a sign, a fraction, an exponent, a number of 20 digits or more, another kind of value) or
// before the array's end, and the main loop goes on from there. False, having read nothing, when the number at
// `at` is not one of them.
bool Scanner::ReadWholeNumbers()
{
    std::array<std::uint64_t, 256> run;
    std::size_t count = 0;
    bool any = false;
    const char* p = at;
    for (;;)
    {
        const char* digits = p;
        std::uint64_t value = 0;
        if (p < end && *p == '0')
            ++p;
        else
            for (; p < end && IsDigit(*p); ++p) value = value * 10 + static_cast<std::uint64_t>(*p - '0');
        const bool simple =
            p > digits && p - digits <= 19 && (p == end || (!IsDigit(*p) && *p != '.' && *p != 'e' && *p != 'E'));
        if (!simple) break;
        at = p;
        any = true;
        run[count++] = value;
        if (count == run.size()) handler.WholeNumbers({run.data(), count}), count = 0;
        p = SkipSpace(p);
        if (p == end || *p != ',') break;
        p = SkipSpace(p + 1);
    }
    if (count > 0) handler.WholeNumbers({run.data(), count});
    return any;
}

void Scanner::ReadNumber()
{
    const char* start = at;
    const bool negative = *at == '-';
    if (negative) ++at;
    const char* digits = at;
    if (at == end || !IsDigit(*at)) Unexpected("a digit");
    std::uint64_t value = 0; // exact while there are at most 19 digits
    if (*at == '0')
        ++at;
    else
        for (; at < end && IsDigit(*at); ++at) value = value * 10 + static_cast<std::uint64_t>(*at - '0');
    const char* digitsEnd = at;
    bool whole = true;
    if (at < end && *at == '.')
    {
        ++at;
        if (at == end || !IsDigit(*at)) Unexpected("a digit after '.'");
        while (at < end && IsDigit(*at)) ++at;
        whole = false;
    }
    if (at < end && (*at == 'e' || *at == 'E'))
    {
        ++at;
        if (at < end && (*at == '+' || *at == '-')) ++at;
        if (at == end || !IsDigit(*at)) Unexpected("a digit in the exponent");
        while (at < end && IsDigit(*at)) ++at;
        whole = false;
    }
    // Past 19 digits the sum above may have wrapped: count again, watching for overflow.
    if (whole && digitsEnd - digits > 19)
    {
        value = 0;
        for (const char* p = digits; whole && p < digitsEnd; ++p)
        {
            const auto digit = static_cast<std::uint64_t>(*p - '0');
            if (value > (UINT64_MAX - digit) / 10) whole = false; // too large: passed on as written
            value = value * 10 + digit;
        }
    }
    constexpr std::uint64_t kLowestMagnitude = std::uint64_t{1} << 63;
    if (whole && !negative) return handler.Unsigned(value);
    if (whole && value < kLowestMagnitude) return handler.Signed(-static_cast<std::int64_t>(value));
    if (whole && value == kLowestMagnitude) return handler.Signed(INT64_MIN);
    handler.Fraction(std::string_view(start, static_cast<std::size_t>(at - start)));
}

// The byte after a valid UTF-8 sequence starting at p (its first byte 0x80 or above).
const char* Scanner::SkipUtf8(const char* p) const
{
    const auto byte = [&](std::ptrdiff_t i) { return p + i < end ? static_cast<unsigned char>(p[i]) : 0u; };
    const unsigned lead = byte(0);
    const auto continuation = [&](std::ptrdiff_t i, unsigned low, unsigned high) {
        const unsigned next = byte(i);
        return next >= low && next <= high;
    };
    if (lead >= 0xC2 && lead <= 0xDF && continuation(1, 0x80, 0xBF)) return p + 2;
    const unsigned low3 = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned high3 = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    if (lead >= 0xE0 && lead <= 0xEF && continuation(1, low3, high3) && continuation(2, 0x80, 0xBF)) return p + 3;
    const unsigned low4 = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned high4 = lead == 0xF4 ? 0x8F : 0xBF; // nothing past U+10FFFF
    if (lead >= 0xF0 && lead <= 0xF4 && continuation(1, low4, high4) && continuation(2, 0x80, 0xBF) &&
        continuation(3, 0x80, 0xBF))
        return p + 4;
    Fail(p, "invalid UTF-8 in a string");
}

// The string whose opening quote was just read; a view into the text unless it holds escapes. Plain runs are
// skipped in a tight loop: base64 tile data makes strings of megabytes.
std::string_view Scanner::ReadString()
{
    const char* start = at;
    while (at < end)
    {
        at = SkipPlainStringBytes(at, end);
        if (at == end) break;
        const auto byte = static_cast<unsigned char>(*at);
        if (byte == '"')
        {
            const std::string_view text(start, static_cast<std::size_t>(at - start));
            ++at;
            return text;
        }
        if (byte == '\\') return ReadEscapedString(start);
        if (byte < 0x20) Fail(at, "a control character in a string must be escaped");
        at = SkipUtf8(at);
    }
    Unexpected("'\"'");
}

// The editor escapes every '/' in base64 tile data as "\/": the plain runs between escapes are copied whole.
std::string_view Scanner::ReadEscapedString(const char* start)
{
    unescaped.assign(start, at);
    while (at < end)
    {
        const char* run = at;
        at = SkipPlainStringBytes(at, end);
        unescaped.append(run, at);
        if (at == end) break;
        const auto byte = static_cast<unsigned char>(*at);
        if (byte == '"')
        {
            ++at;
            return unescaped;
        }
        if (byte == '\\')
        {
            AppendEscape();
            continue;
        }
        if (byte < 0x20) Fail(at, "a control character in a string must be escaped");
        const char* next = SkipUtf8(at);
        unescaped.append(at, next);
        at = next;
    }
    Unexpected("'\"'");
}

// One escape sequence, at points to its backslash; \u escapes become UTF-8, surrogate pairs joined.
void Scanner::AppendEscape()
{
    const char* escape = at++;
    if (at == end) Unexpected("an escape");
    const char kind = *at++;
    switch (kind)
    {
    case '"':
    case '\\':
    case '/':
        unescaped += kind;
        return;
    case 'b':
        unescaped += '\b';
        return;
    case 'f':
        unescaped += '\f';
        return;
    case 'n':
        unescaped += '\n';
        return;
    case 'r':
        unescaped += '\r';
        return;
    case 't':
        unescaped += '\t';
        return;
    case 'u':
        break;
    default:
        Fail(escape, "invalid escape in a string");
    }
    const auto hex = [&]() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i, ++at)
        {
            const char c = at < end ? *at : '\0';
            const int digit = IsDigit(c)               ? c - '0'
                              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                       : -1;
            if (digit < 0) Fail(escape, "invalid \\u escape in a string");
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        return value;
    };
    std::uint32_t code = hex();
    if (code >= 0xDC00 && code <= 0xDFFF) Fail(escape, "a lone surrogate in a string");
    if (code >= 0xD800 && code <= 0xDBFF)
    {
        if (end - at < 2 || at[0] != '\\' || at[1] != 'u') Fail(escape, "a lone surrogate in a string");
        at += 2;
        const std::uint32_t low = hex();
        if (low < 0xDC00 || low > 0xDFFF) Fail(escape, "a lone surrogate in a string");
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    if (code < 0x80)
    {
        unescaped += static_cast<char>(code);
        return;
    }
    if (code < 0x800)
    {
        unescaped += static_cast<char>(0xC0 | code >> 6);
        unescaped += static_cast<char>(0x80 | (code & 0x3F));
        return;
    }
    if (code < 0x10000)
    {
        unescaped += static_cast<char>(0xE0 | code >> 12);
    }
    else
    {
        unescaped += static_cast<char>(0xF0 | code >> 18);
        unescaped += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    }
    unescaped += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    unescaped += static_cast<char>(0x80 | (code & 0x3F));
}

} // namespace

void ScanJson(std::string_view text, JsonHandler& handler)
{
    Scanner(text, handler).Run();
}

} // namespace tiled
