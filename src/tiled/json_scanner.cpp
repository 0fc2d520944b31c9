// json_scanner.cpp: the JSON grammar of RFC 8259, read in one loop over the text with an explicit stack of open
// objects and arrays, so no nesting reaches the call stack. Positions are turned into lines and columns only for a
// failure message.
//
// [SECTION] Byte runs: digits, whitespace and plain string bytes; spaces and string bytes in blocks with SSE2
// [SECTION] Scanner: structure (values, members, closing), numbers, literals
// [SECTION] Strings: plain runs, UTF-8, escapes
#include "tiled/json_scanner.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h> // baseline on x86-64; the browser build has no SSE2 and takes the byte loops
#endif

namespace tiled
{
namespace
{

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Byte runs
// ---------------------------------------------------------------------------------------------------------------

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The digits from p, added to `value` (exact while there are at most 19): the position after them. Each byte's
// distance from '0' is computed once, as the test of a digit and its value. No test for the end of the text: the
// scanner reads only text whose last byte is not a digit (ScanJson), so every run of digits stops before it.
inline const char* TakeDigits(const char* p, std::uint64_t& value)
{
    for (;; ++p)
    {
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (digit > 9) return p;
        value = value * 10 + digit;
    }
}

// The first byte at or after p that is not a digit; as TakeDigits, without a test for the end of the text.
inline const char* SkipDigits(const char* p)
{
    while (IsDigit(*p)) ++p;
    return p;
}

// Printable ASCII other than the quote and the backslash: the bytes a string may hold without a second look.
constexpr std::array<bool, 256> MakePlainStringBytes()
{
    std::array<bool, 256> plain{};
    for (int byte = 0x20; byte < 0x80; ++byte) plain[static_cast<std::size_t>(byte)] = byte != '"' && byte != '\\';
    return plain;
}

constexpr std::array<bool, 256> kPlainStringBytes = MakePlainStringBytes();

#if defined(__SSE2__)
__m128i Load16(const char* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// One bit per byte of the block, set where a plain run of string bytes stops. Compared as signed bytes, the
// control bytes (0x00-0x1F) and every byte from 0x80 up are both below 0x20: one comparison finds them all.
unsigned StringStopBits(__m128i bytes)
{
    const __m128i quoteOrBackslash =
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')));
    const __m128i controlOrHigh = _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(quoteOrBackslash, controlOrHigh)));
}

// The spaces from p, thirty-two bytes a look: the position of the first other byte, or of the first byte that
// could not be looked at.
const char* SkipSpaces(const char* p, const char* end)
{
    const __m128i space = _mm_set1_epi8(' ');
    for (; end - p >= 32; p += 32)
    {
        const auto low = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(Load16(p), space)));
        const auto high = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(Load16(p + 16), space)));
        const unsigned others = ~(low | high << 16);
        if (others != 0) return p + std::countr_zero(others);
    }
    return p;
}
#else
// The spaces from p, eight at a time (or fewer).
const char* SkipSpaces(const char* p, const char* end)
{
    while (end - p >= 8 && std::memcmp(p, "        ", 8) == 0) p += 8;
    return p;
}
#endif

// The whitespace from p. Pretty-printed files are mostly indentation, a newline and one to three dozen spaces
// before each member: the spaces are stepped over in blocks, the odd newline, return or tab one byte at a time.
const char* SkipSpaceRun(const char* p, const char* end)
{
    for (;;)
    {
        p = SkipSpaces(p, end);
        if (p == end || !IsSpace(*p)) return p;
        ++p;
    }
}

// The first byte at or after p that is not whitespace (or end). Inlined for the short gaps: dense files have none
// between their tokens, the editor's tile data one space after each comma.
inline const char* SkipSpace(const char* p, const char* end)
{
    if (p == end || !IsSpace(*p)) return p;
    if (end - p >= 2 && !IsSpace(p[1])) return p + 1;
    return SkipSpaceRun(p + 1, end);
}

// The first byte at or after p that ends a run of plain string bytes (or end): a quote, a backslash, a control
// byte or the first byte of a multi-byte character. Base64 tile data makes strings of megabytes.
const char* SkipPlainStringBytes(const char* p, const char* end)
{
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16)
    {
        const unsigned stops = StringStopBits(Load16(p));
        if (stops != 0) return p + std::countr_zero(stops);
    }
#endif
    while (p < end && kPlainStringBytes[static_cast<unsigned char>(*p)]) ++p;
    return p;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Scanner
// ---------------------------------------------------------------------------------------------------------------

// Every step takes the position it reads from and returns the one after what it read: the cursor stays in a
// register, where a member would be stored back before each of the handler's calls and reloaded after.
class Scanner
{
  public:
    Scanner(std::string_view text, JsonHandler& target)
        : begin(text.data()), end(text.data() + text.size()), handler(target)
    {
    }

    void Run();

  private:
    [[noreturn]] void Fail(const char* where, const std::string& what) const;
    [[noreturn]] void Unexpected(const char* at, const char* expected) const;
    const char* SkipSpace(const char* p) const
    {
        return tiled::SkipSpace(p, end);
    }
    const char* ReadValue(const char* p);
    const char* NextValue(const char* p);
    const char* ReadKey(const char* p);
    const char* At(const char* p, char expected, const char* what) const;
    const char* Close(const char* p);
    const char* ReadWholeNumbers(const char* p);
    const char* ReadNumber(const char* p);
    const char* ReadLiteral(const char* p, std::string_view word);
    // A string's text and the position after its closing quote.
    struct StringRead
    {
        std::string_view text;
        const char* next;
    };
    StringRead ReadString(const char* p);
    // Kept out of line, so that ReadString stays small enough to be inlined where names and values are read.
    [[gnu::noinline]] StringRead ReadLongString(const char* p);
    StringRead ReadEscapedString(const char* start, const char* p);
    const char* AppendEscape(const char* p);
    const char* SkipUtf8(const char* p) const;
    bool InArray() const
    {
        return open.back() == '[';
    }

    const char* begin;
    const char* end;
    JsonHandler& handler;
    std::vector<char> open{0}; // '{' or '[' for each open object or array, after a 0 for the top level
    std::string unescaped;     // a string with escapes, decoded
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

void Scanner::Unexpected(const char* at, const char* expected) const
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

// One value after another: each read ends where a value is complete, and what follows it (commas, closing
// brackets, the next member's name) leads to the start of the next one.
void Scanner::Run()
{
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    const char* p = begin;
    if (std::string_view(begin, static_cast<std::size_t>(end - begin)).substr(0, 3) == kByteOrderMark) p += 3;
    for (; p != nullptr; p = NextValue(ReadValue(p)))
    {
    }
}

// The value at p (or after whitespace there) and, when it opens an object or array that is not empty, its first
// member or element, and so on inwards until a value is complete. The position after it.
const char* Scanner::ReadValue(const char* p)
{
    for (;;)
    {
        if (p == end) Unexpected(p, "a value");
        switch (*p)
        {
        case ' ':
        case '\n':
        case '\r':
        case '\t':
            p = SkipSpaceRun(p, end);
            continue;
        case '{':
            open.push_back('{'), handler.StartObject();
            p = SkipSpace(p + 1);
            if (p < end && *p == '}') return Close(p);
            p = ReadKey(p);
            continue;
        case '[':
            open.push_back('['), handler.StartArray();
            p = SkipSpace(p + 1);
            if (p < end && *p == ']') return Close(p);
            continue;
        case '"': {
            const StringRead string = ReadString(p + 1);
            handler.String(string.text);
            return string.next;
        }
        case 't':
            p = ReadLiteral(p, "true"), handler.Flag(true);
            return p;
        case 'f':
            p = ReadLiteral(p, "false"), handler.Flag(false);
            return p;
        case 'n':
            p = ReadLiteral(p, "null"), handler.Null();
            return p;
        default:
            if (*p != '-' && !IsDigit(*p)) Unexpected(p, "a value");
            if (InArray())
            {
                const char* after = ReadWholeNumbers(p);
                if (after != p) return after;
            }
            return ReadNumber(p);
        }
    }
}

// After a complete value at p: closes every object and array that ends here, then steps over the comma and, in an
// object, the next member's name. The start of the next value (perhaps whitespace), or null at the end of the text.
const char* Scanner::NextValue(const char* p)
{
    for (;;)
    {
        if (open.back() == 0)
        {
            p = SkipSpace(p);
            if (p != end) Unexpected(p, "end of input");
            return nullptr;
        }
        const bool inArray = open.back() == '[';
        const char close = inArray ? ']' : '}';
        // Dense text has the comma or the bracket right there: whitespace is looked for only when it does not.
        if (p == end || (*p != ',' && *p != close))
        {
            p = SkipSpace(p);
            if (p == end || (*p != ',' && *p != close)) Unexpected(p, inArray ? "',' or ']'" : "',' or '}'");
        }
        if (*p == ',') return inArray ? p + 1 : ReadKey(p + 1);
        p = Close(p);
    }
}

// A member's name and its colon, at p or after whitespace there; the start of its value (perhaps whitespace).
const char* Scanner::ReadKey(const char* p)
{
    p = At(p, '"', "a member name in quotes");
    const StringRead name = ReadString(p + 1);
    handler.Key(name.text);
    return At(name.next, ':', "':'") + 1;
}

// The byte expected at p, or after whitespace there: its position. Dense text has it right there, without a call.
const char* Scanner::At(const char* p, char expected, const char* what) const
{
    if (p < end && *p == expected) return p;
    p = SkipSpace(p);
    if (p == end || *p != expected) Unexpected(p, what);
    return p;
}

// The closing bracket at p of the innermost object or array.
const char* Scanner::Close(const char* p)
{
    const char kind = open.back();
    open.pop_back();
    if (kind == '[')
        handler.EndArray();
    else
        handler.EndObject();
    return p + 1;
}

const char* Scanner::ReadLiteral(const char* p, std::string_view word)
{
    if (static_cast<std::size_t>(end - p) < word.size() || std::memcmp(p, word.data(), word.size()) != 0)
        Fail(p, "invalid literal; expected '" + std::string(word) + "'");
    return p + word.size();
}

// Tile data is an array of many thousands of gids: the whole numbers from 0 up that follow one another in an
// array are read in this tight loop and handed over in runs. It stops after the last one, before the comma of
// anything else (a sign, a fraction, an exponent, a number of 20 digits or more, another kind of value) or
// before the array's end, and the main loop goes on from there. Returns p itself, having read nothing, when the
// number at p is not one of them.
const char* Scanner::ReadWholeNumbers(const char* p)
{
    std::array<std::uint64_t, 256> run;
    std::size_t count = 0;
    const char* last = p; // after the last number read
    for (;;)
    {
        const char* digits = p;
        std::uint64_t value = 0;
        p = TakeDigits(p, value);
        const std::ptrdiff_t length = p - digits;
        if (length == 0 || length > 19 || (length > 1 && *digits == '0')) break;
        // The editor writes ", " between gids: with the next one's first digit in sight, nothing else can follow
        // this number, and the checks below are passed over.
        const bool nextInSight = end - p >= 3 && std::memcmp(p, ", ", 2) == 0 && IsDigit(p[2]);
        if (!nextInSight && p < end && (*p == '.' || (*p | 0x20) == 'e')) break;
        last = p;
        run[count++] = value;
        if (count == run.size()) handler.WholeNumbers({run.data(), count}), count = 0;
        if (nextInSight)
        {
            p += 2;
            continue;
        }
        p = SkipSpace(p);
        if (p == end || *p != ',') break;
        p = SkipSpace(p + 1);
        if (p == end) break;
    }
    if (count > 0) handler.WholeNumbers({run.data(), count});
    return last;
}

// A number at p (its first byte a digit or '-'). The usual ones (a sign, a few digits, perhaps a fraction) are
// read in one pass; only a whole number of 20 digits or more needs a second look.
const char* Scanner::ReadNumber(const char* p)
{
    const char* start = p;
    const bool negative = *p == '-';
    if (negative) ++p;
    const char* digits = p;
    if (p == end || !IsDigit(*p)) Unexpected(p, "a digit");
    std::uint64_t value = 0; // exact while there are at most 19 digits
    if (*p == '0')
        ++p;
    else
        p = TakeDigits(p, value);
    const char* digitsEnd = p;
    bool whole = true;
    if (p < end && *p == '.')
    {
        ++p;
        if (p == end || !IsDigit(*p)) Unexpected(p, "a digit after '.'");
        p = SkipDigits(p);
        if (p == end || (*p != 'e' && *p != 'E')) // the usual fraction: nothing more to look at
        {
            handler.Fraction(std::string_view(start, static_cast<std::size_t>(p - start)));
            return p;
        }
        whole = false;
    }
    if (p < end && (*p == 'e' || *p == 'E'))
    {
        ++p;
        if (p < end && (*p == '+' || *p == '-')) ++p;
        if (p == end || !IsDigit(*p)) Unexpected(p, "a digit in the exponent");
        p = SkipDigits(p);
        whole = false;
    }
    // Past 19 digits the sum above may have wrapped: count again, watching for overflow.
    if (whole && digitsEnd - digits > 19)
    {
        value = 0;
        for (const char* d = digits; whole && d < digitsEnd; ++d)
        {
            const auto digit = static_cast<std::uint64_t>(*d - '0');
            if (value > (UINT64_MAX - digit) / 10) whole = false; // too large: passed on as written
            value = value * 10 + digit;
        }
    }
    constexpr std::uint64_t kLowestMagnitude = std::uint64_t{1} << 63;
    if (whole && !negative)
        handler.Unsigned(value);
    else if (whole && value < kLowestMagnitude)
        handler.Signed(-static_cast<std::int64_t>(value));
    else if (whole && value == kLowestMagnitude)
        handler.Signed(INT64_MIN);
    else
        handler.Fraction(std::string_view(start, static_cast<std::size_t>(p - start)));
    return p;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Strings
// ---------------------------------------------------------------------------------------------------------------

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

// The string whose opening quote is just before p. Member names mostly end within eight bytes: those are looked at
// one by one, as the branch predictor soon knows the lengths of the names a file repeats, where the result of a
// block compare would hold up the next step until it is there. A short value gets one look at the sixteen bytes
// after them; longer strings, escapes, control bytes and multi-byte characters take the loop.
Scanner::StringRead Scanner::ReadString(const char* p)
{
    if (end - p >= 24)
    {
        for (int i = 0; i < 8; ++i)
        {
            if (kPlainStringBytes[static_cast<unsigned char>(p[i])]) continue;
            if (p[i] == '"') return {std::string_view(p, static_cast<std::size_t>(i)), p + i + 1};
            return ReadLongString(p);
        }
#if defined(__SSE2__)
        const unsigned stops = StringStopBits(Load16(p + 8));
        const int length = 8 + std::countr_zero(stops);
        if (stops != 0 && p[length] == '"')
            return {std::string_view(p, static_cast<std::size_t>(length)), p + length + 1};
#endif
    }
    return ReadLongString(p);
}

// Any string, its opening quote just before p; a view into the text unless it holds escapes.
Scanner::StringRead Scanner::ReadLongString(const char* p)
{
    const char* start = p;
    for (;;)
    {
        p = SkipPlainStringBytes(p, end);
        if (p == end) break;
        const auto byte = static_cast<unsigned char>(*p);
        if (byte == '"') return {std::string_view(start, static_cast<std::size_t>(p - start)), p + 1};
        if (byte == '\\') return ReadEscapedString(start, p);
        if (byte < 0x20) Fail(p, "a control character in a string must be escaped");
        p = SkipUtf8(p);
    }
    Unexpected(p, "'\"'");
}

// The editor escapes every '/' in base64 tile data as "\/": the plain runs between escapes are copied whole.
Scanner::StringRead Scanner::ReadEscapedString(const char* start, const char* p)
{
    unescaped.assign(start, p);
    for (;;)
    {
        const char* run = p;
        p = SkipPlainStringBytes(p, end);
        unescaped.append(run, p);
        if (p == end) break;
        const auto byte = static_cast<unsigned char>(*p);
        if (byte == '"') return {unescaped, p + 1};
        if (byte == '\\')
        {
            p = AppendEscape(p);
            continue;
        }
        if (byte < 0x20) Fail(p, "a control character in a string must be escaped");
        const char* next = SkipUtf8(p);
        unescaped.append(p, next);
        p = next;
    }
    Unexpected(p, "'\"'");
}

// One escape sequence at p (its backslash), the position after it; \u escapes become UTF-8, surrogate pairs joined.
const char* Scanner::AppendEscape(const char* p)
{
    const char* escape = p++;
    if (p == end) Unexpected(p, "an escape");
    const char kind = *p++;
    switch (kind)
    {
    case '"':
    case '\\':
    case '/':
        unescaped += kind;
        return p;
    case 'b':
        unescaped += '\b';
        return p;
    case 'f':
        unescaped += '\f';
        return p;
    case 'n':
        unescaped += '\n';
        return p;
    case 'r':
        unescaped += '\r';
        return p;
    case 't':
        unescaped += '\t';
        return p;
    case 'u':
        break;
    default:
        Fail(escape, "invalid escape in a string");
    }
    const auto hex = [&]() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i, ++p)
        {
            const char c = p < end ? *p : '\0';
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
        if (end - p < 2 || p[0] != '\\' || p[1] != 'u') Fail(escape, "a lone surrogate in a string");
        p += 2;
        const std::uint32_t low = hex();
        if (low < 0xDC00 || low > 0xDFFF) Fail(escape, "a lone surrogate in a string");
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    if (code < 0x80)
    {
        unescaped += static_cast<char>(code);
        return p;
    }
    if (code < 0x800)
    {
        unescaped += static_cast<char>(0xC0 | code >> 6);
        unescaped += static_cast<char>(0x80 | (code & 0x3F));
        return p;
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
    return p;
}

} // namespace

void ScanJson(std::string_view text, JsonHandler& handler)
{
    // Runs of digits are read without a test for the end of the text: its last byte stops them, unless that is a
    // digit itself (a bare number, or text cut off in one). Such a text is read from a copy with a space after it.
    if (text.empty() || !IsDigit(text.back())) return Scanner(text, handler).Run();
    const std::string stopped = std::string(text) + ' ';
    Scanner(std::string_view(stopped).substr(0, text.size()), handler).Run();
}

} // namespace tiled
