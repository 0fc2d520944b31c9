// json_scanner_test.cpp: the scanner's calls and its faults where its fast paths could go wrong: a string's end,
// a whitespace run's end and a number's end at every place within and across the sixteen-byte blocks it looks at,
// at the very end of the text, and text cut off at every length.
#include "tiled/json_scanner.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{

// Every call as text, one word each: {, }, [, ], "key":, "string", u7, s-7, f1.5, w(1,2), true, false, null.
class Trace : public tiled::JsonHandler
{
  public:
    std::string text;

    void Null() override
    {
        Add("null");
    }
    void Flag(bool value) override
    {
        Add(value ? "true" : "false");
    }
    void Signed(std::int64_t value) override
    {
        Add("s", std::to_string(value));
    }
    void Unsigned(std::uint64_t value) override
    {
        Add("u", std::to_string(value));
    }
    void WholeNumbers(std::span<const std::uint64_t> values) override
    {
        std::string run;
        for (std::uint64_t value : values) run += (run.empty() ? "w(" : ",") + std::to_string(value);
        Add(run, ")");
    }
    void Fraction(std::string_view value) override
    {
        Add("f", value);
    }
    void String(std::string_view value) override
    {
        Add("\"", value, "\"");
    }
    void Key(std::string_view name) override
    {
        Add("\"", name, "\":");
    }
    void StartObject() override
    {
        Add("{");
    }
    void EndObject() override
    {
        Add("}");
    }
    void StartArray() override
    {
        Add("[");
    }
    void EndArray() override
    {
        Add("]");
    }

  private:
    void Add(std::string_view prefix, std::string_view word = {}, std::string_view suffix = {})
    {
        if (!text.empty()) text += ' ';
        text.append(prefix).append(word).append(suffix);
    }
};

// The calls a scan makes, or "error: " and the message of the fault that stopped it. The text is copied to a
// buffer of its exact size, so a read past its end is a read past the allocation (caught by the asan build).
std::string Scan(std::string_view text)
{
    const std::unique_ptr<char[]> exact(new char[text.size()]);
    std::copy(text.begin(), text.end(), exact.get());
    Trace trace;
    try
    {
        tiled::ScanJson(std::string_view(exact.get(), text.size()), trace);
    }
    catch (const tiled::JsonSyntaxError& error)
    {
        return "error: " + std::string(error.what());
    }
    return trace.text;
}

std::string ErrorAt(int column, const std::string& what)
{
    return "error: parse error at line 1, column " + std::to_string(column) + ": " + what;
}

TEST(JsonScanner, HandsOverEveryKindOfValueInOrder)
{
    EXPECT_EQ(Scan("\xEF\xBB\xBF"
                   R"( {"a": [1, 2, -3, 4.5, 6e2, "x\/y", true, false, null, {}, []], "b" : {"c":0}} )"),
              R"({ "a": [ w(1,2) s-3 f4.5 f6e2 "x/y" true false null { } [ ] ] "b": { "c": u0 } })");
    EXPECT_EQ(Scan("-9223372036854775808"), "s-9223372036854775808");
    EXPECT_EQ(Scan("18446744073709551615"), "u18446744073709551615");
    EXPECT_EQ(Scan("18446744073709551616"), "f18446744073709551616");
    EXPECT_EQ(Scan("[1234567890123456789, 12345678901234567890]"), "[ w(1234567890123456789) u12345678901234567890 ]");
    EXPECT_EQ(Scan(R"("\u00e9\ud83d\ude00")"), "\"\xC3\xA9\xF0\x9F\x98\x80\"");
}

// Gids in runs: broken where something else comes between them, and every 256 numbers.
TEST(JsonScanner, HandsOverWholeNumbersInRuns)
{
    EXPECT_EQ(Scan("[1,2, 3 ,\n4\t,5]"), "[ w(1,2,3,4,5) ]");
    EXPECT_EQ(Scan("[1,\n2,\t3, \n4,  5]"), "[ w(1,2,3,4,5) ]");
    EXPECT_EQ(Scan("[0, 1.5, 2, -3, 4e1, 5, 0]"), "[ w(0) f1.5 w(2) s-3 f4e1 w(5,0) ]");
    EXPECT_EQ(Scan("[7, \"a\", 8, [9], 10]"), "[ w(7) \"a\" w(8) [ w(9) ] w(10) ]");
    std::string gids = "[";
    std::string first = "w(";
    for (int i = 0; i < 300; ++i)
    {
        gids += std::to_string(i) + (i + 1 < 300 ? ", " : "]");
        if (i < 256) first += std::to_string(i) + (i + 1 < 256 ? "," : ")");
    }
    const std::string trace = Scan(gids);
    ASSERT_EQ(trace.substr(0, 2 + first.size()), "[ " + first);
    EXPECT_EQ(trace.substr(trace.size() - 10), "298,299) ]");
    EXPECT_EQ(Scan("[1, 01]"), ErrorAt(6, "unexpected '1'; expected ',' or ']'"));
    EXPECT_EQ(Scan("[1, 2,]"), ErrorAt(7, "unexpected ']'; expected a value"));
    EXPECT_EQ(Scan("[1, 2 3]"), ErrorAt(7, "unexpected '3'; expected ',' or ']'"));
}

// Strings of every length up to past two blocks, ending in each way a plain run can end, with room after the
// string and with the string at the very end of the text.
TEST(JsonScanner, FindsTheEndOfAStringAnywhereInABlock)
{
    struct Ending
    {
        const char* written;
        const char* read;
    };
    const Ending endings[] = {{"", ""},
                              {"\\\\", "\\"},
                              {"\\n", "\n"},
                              {"\xC3\xA9", "\xC3\xA9"},
                              {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
                              {"\\u0041", "A"}};
    for (const Ending& ending : endings)
    {
        for (std::size_t length = 0; length <= 40; ++length)
        {
            const std::string plain(length, 'x');
            for (const char* after : {"", "                                "})
            {
                SCOPED_TRACE("plain bytes: " + std::to_string(length) + ", then " + ending.written +
                             (*after ? ", with room after" : ", at the end"));
                EXPECT_EQ(Scan("\"" + plain + ending.written + "\"" + after), "\"" + plain + ending.read + "\"");
                EXPECT_EQ(Scan("{\"" + plain + ending.written + "\":1}" + after),
                          "{ \"" + plain + ending.read + "\": u1 }");
                EXPECT_EQ(Scan("\"" + plain + ending.written + "ab\"" + after), "\"" + plain + ending.read + "ab\"");
            }
        }
    }
}

// A byte a string may not hold, at every place: the fault names its column, whatever block it fell in.
TEST(JsonScanner, RefusesAControlByteOrBadUtf8AnywhereInAString)
{
    struct Fault
    {
        std::string bytes;
        const char* what;
    };
    const Fault faults[] = {{"\x01", "a control character in a string must be escaped"},
                            {"\x1F", "a control character in a string must be escaped"},
                            {std::string(1, '\0'), "a control character in a string must be escaped"},
                            {"\xFF", "invalid UTF-8 in a string"},
                            {"\x80", "invalid UTF-8 in a string"},
                            {"\xC3(", "invalid UTF-8 in a string"},
                            {"\xED\xA0\x80", "invalid UTF-8 in a string"},
                            {"\\x", "invalid escape in a string"}};
    for (const Fault& fault : faults)
    {
        for (std::size_t at = 0; at <= 40; ++at)
        {
            for (const char* after : {"", "                                "})
            {
                SCOPED_TRACE("at " + std::to_string(at) + (*after ? ", with room after" : ", at the end"));
                const std::string plain = '"' + std::string(at, 'x');
                const std::string rest = fault.bytes + '"' + after;
                EXPECT_EQ(Scan(plain + rest), ErrorAt(static_cast<int>(at) + 2, fault.what));
                EXPECT_EQ(Scan(plain + "\\/" + rest), ErrorAt(static_cast<int>(at) + 4, fault.what));
            }
        }
    }
}

// Runs of spaces of every length up to past two blocks, with a newline, return or tab anywhere in them, before a
// value, between tokens and at the end of the text.
TEST(JsonScanner, StepsOverWhitespaceRunsOfAnyLength)
{
    for (std::size_t length = 0; length <= 80; ++length)
    {
        for (const char* other : {"", "\n", "\r", "\t"})
        {
            for (std::size_t at = 0; at <= length; at += (*other ? 1 : length + 1))
            {
                std::string run(length, ' ');
                run.insert(at, other);
                SCOPED_TRACE("run of " + std::to_string(run.size()) + ", other byte at " + std::to_string(at));
                EXPECT_EQ(Scan(run + "[" + run + "1" + run + "," + run + "\"a\"" + run + "]" + run), "[ w(1) \"a\" ]");
                EXPECT_EQ(Scan("{" + run + "\"k\"" + run + ":" + run + "2" + run + "}"), "{ \"k\": u2 }");
                EXPECT_EQ(Scan("7" + run), "u7");
            }
        }
    }
}

// A byte that is not JSON whitespace (form feed, vertical tab, a no-break space) ends the run where it stands.
TEST(JsonScanner, RefusesAByteThatIsNotWhitespaceInARun)
{
    for (std::size_t at = 0; at <= 70; ++at)
    {
        for (const char* stray : {"\f", "\v", "\xC2\xA0"})
        {
            SCOPED_TRACE("at " + std::to_string(at));
            std::string run(70, ' ');
            run.insert(at, stray);
            const std::string found = std::string("byte 0x") + (*stray == '\f' ? "0C" : *stray == '\v' ? "0B" : "C2");
            EXPECT_EQ(Scan("[1," + run + "2]"),
                      ErrorAt(static_cast<int>(at) + 4, "unexpected " + found + "; expected a value"));
            EXPECT_EQ(Scan("[1" + run + "]"),
                      ErrorAt(static_cast<int>(at) + 3, "unexpected " + found + "; expected ',' or ']'"));
            EXPECT_EQ(Scan("1" + run),
                      ErrorAt(static_cast<int>(at) + 2, "unexpected " + found + "; expected end of input"));
        }
    }
}

// Numbers ending on the last byte of the text, inside and outside an array, and the faults found there.
TEST(JsonScanner, ReadsNumbersEndingTheText)
{
    struct Case
    {
        const char* text;
        std::string expected;
    };
    const Case cases[] = {{"0", "u0"},
                          {"123", "u123"},
                          {"-0", "s0"},
                          {"-45", "s-45"},
                          {"6.25", "f6.25"},
                          {"-0.5", "f-0.5"},
                          {"1e5", "f1e5"},
                          {"2E-3", "f2E-3"},
                          {"[1, 23", ErrorAt(7, "unexpected end of input; expected ',' or ']'")},
                          {"[1, -2", ErrorAt(7, "unexpected end of input; expected ',' or ']'")},
                          {"[1, 2.5", ErrorAt(8, "unexpected end of input; expected ',' or ']'")},
                          {"-", ErrorAt(2, "unexpected end of input; expected a digit")},
                          {"-x", ErrorAt(2, "unexpected 'x'; expected a digit")},
                          {"1.", ErrorAt(3, "unexpected end of input; expected a digit after '.'")},
                          {"1.e3", ErrorAt(3, "unexpected 'e'; expected a digit after '.'")},
                          {"1e", ErrorAt(3, "unexpected end of input; expected a digit in the exponent")},
                          {"1e+", ErrorAt(4, "unexpected end of input; expected a digit in the exponent")},
                          {"[1, 2e", ErrorAt(7, "unexpected end of input; expected a digit in the exponent")},
                          {"012", ErrorAt(2, "unexpected '1'; expected end of input")},
                          {"1.5.5", ErrorAt(4, "unexpected '.'; expected end of input")}};
    for (const Case& c : cases) EXPECT_EQ(Scan(c.text), c.expected) << c.text;
}

// A document with every fast path (indentation, member names, short and long strings, gids, fractions) cut off
// after every byte: the fault is always the end of the input, at the line and column where it was cut.
TEST(JsonScanner, RefusesTextCutOffAnywhereAtItsEnd)
{
    const std::string document = "{\n"
                                 "    \"name\": \"a name longer than sixteen bytes\",\n"
                                 "    \"data\": [1, 22, 333, 4444, 0, 7],\n"
                                 "                                        \"polygon\": [{\"x\":-123.45,\"y\":6.5}],\n"
                                 "    \"escaped\": \"a\\/b\\/c\"\n"
                                 "}";
    ASSERT_EQ(Scan(document).substr(0, 9), "{ \"name\":");
    for (std::size_t length = 0; length < document.size(); ++length)
    {
        const std::string cut = document.substr(0, length);
        const std::size_t lineStart = cut.rfind('\n') == std::string::npos ? 0 : cut.rfind('\n') + 1;
        const auto line = 1 + std::count(cut.begin(), cut.end(), '\n');
        const std::string where = "parse error at line " + std::to_string(line) + ", column " +
                                  std::to_string(length - lineStart + 1) + ": unexpected end of input";
        EXPECT_EQ(Scan(cut).substr(0, 7 + where.size()), "error: " + where) << cut;
    }
}

} // namespace
