// The browser build reads every float in maps, scripts and options through strtof and writes the numbers of JSON
// maps through snprintf; it must agree with the desktop's std::from_chars and std::to_chars to the last character.
#include "platform/float_chars.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace
{

struct Reading
{
    std::ptrdiff_t consumed = 0;
    std::errc error{};
    float value = 0.0f;
};

template <typename Parse>
Reading Read(std::string_view text, Parse parse)
{
    Reading reading;
    reading.value = 42.0f;  // a failed read must leave this
    const auto [ptr, error] = parse(text.data(), text.data() + text.size(), reading.value);
    reading.consumed = ptr - text.data();
    reading.error = error;
    return reading;
}

}  // namespace

TEST(FloatFromCharsByStrtof, AgreesWithTheStandardLibrary)
{
    const std::string_view cases[] = {
        "1.5",  "-2",    "0",     "-0",      ".5",         "-.5e-2",   "5.",      "1e+3x",     "1.5e",
        "1,2",  "abc",   "",      "+1",      " 1",         "\t1",      "--1",     "-",         "- 1",
        ".",    "e5",    "0x1A",  "-0x1",    "0X",         "1e40",     "-1e40",   "1e-50",     "7e-46",
        "1e-40", "1e-45", "3.4028235e38", "1.17549e-38", "inf", "-infinity", "INF", "nan", "NaNx", "nan(12)"};
    const auto standard = [](const char* first, const char* last, float& value) {
        return std::from_chars(first, last, value);
    };
    for (const std::string_view text : cases)
    {
        const Reading expected = Read(text, standard);
        const Reading actual = Read(text, FloatFromCharsByStrtof);
        EXPECT_EQ(actual.consumed, expected.consumed) << '"' << text << '"';
        EXPECT_EQ(actual.error, expected.error) << '"' << text << '"';
        if (std::isnan(expected.value))
            EXPECT_TRUE(std::isnan(actual.value)) << '"' << text << '"';
        else  // bit for bit, so that -0 and subnormals count
            EXPECT_EQ(std::bit_cast<std::uint32_t>(actual.value), std::bit_cast<std::uint32_t>(expected.value))
                << '"' << text << '"' << " read " << actual.value << ", expected " << expected.value;
    }
}

TEST(FloatFromCharsByStrtof, ReadsOnlyTheGivenRange)
{
    // Map attributes are views into a longer buffer: the digits after the range must not join the number.
    const std::string_view buffer = "12345";
    float value = 0.0f;
    const auto [ptr, error] = FloatFromCharsByStrtof(buffer.data(), buffer.data() + 2, value);
    EXPECT_EQ(error, std::errc{});
    EXPECT_EQ(ptr, buffer.data() + 2);
    EXPECT_EQ(value, 12.0f);
}

TEST(DoubleToCharsBySnprintf, WritesWhatTheStandardLibraryWrites)
{
    const double cases[] = {0.0,     -0.0,    1.0,   100.0,     1e21,   1e22,     123456789.0, 0.0001, 1e-5,
                            -0.0125, 1.0 / 3, 0.1,   0.3,       1e300,  5e-324,   1e16,        1e15,   12345.678,
                            1e7,     -1e7,    64.25, 9007199254740993.0, 1.7976931348623157e308, 2.2250738585072014e-308,
                            5088143117563430912.0, std::numeric_limits<double>::infinity()};
    std::mt19937_64 random(19);  // plus bit patterns from all over the range, fixed so a failure repeats
    std::vector<double> values(std::begin(cases), std::end(cases));
    for (int i = 0; i < 20000; ++i)
    {
        const double value = std::bit_cast<double>(random());
        if (!std::isnan(value)) values.push_back(value);
    }
    for (const double value : values)
    {
        char expected[64];
        char actual[64];
        const auto standard = std::to_chars(expected, expected + sizeof expected, value);
        const auto written = DoubleToCharsBySnprintf(actual, actual + sizeof actual, value);
        ASSERT_EQ(written.ec, std::errc{});
        ASSERT_EQ(std::string(actual, written.ptr), std::string(expected, standard.ptr));
    }
}

TEST(DoubleToCharsBySnprintf, RefusesARangeTooShort)
{
    char text[4];
    EXPECT_EQ(DoubleToCharsBySnprintf(text, text + sizeof text, 0.125).ec, std::errc::value_too_large);
}
