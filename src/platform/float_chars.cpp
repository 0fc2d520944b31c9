// float_chars.cpp: std::from_chars and std::to_chars for floating point, or the same rules over strtof and snprintf
// where the library lacks them.
#include "platform/float_chars.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

std::from_chars_result FloatFromChars(const char* first, const char* last, float& value)
{
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    return FloatFromCharsByStrtof(first, last, value);
#endif
}

std::to_chars_result DoubleToChars(char* first, char* last, double value)
{
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value);
#else
    return DoubleToCharsBySnprintf(first, last, value);
#endif
}

std::from_chars_result FloatFromCharsByStrtof(const char* first, const char* last, float& value)
{
    std::string text(first, last);  // strtof needs the terminating zero
    const std::size_t afterSign = !text.empty() && text[0] == '-' ? 1 : 0;
    // strtof also takes white space, a plus sign and hexadecimal; from_chars reads "0x1" as 0 followed by "x1".
    const char lead = afterSign < text.size() ? text[afterSign] : '\0';
    if (lead != '.' && lead != 'i' && lead != 'I' && lead != 'n' && lead != 'N' && (lead < '0' || lead > '9'))
        return {first, std::errc::invalid_argument};
    if (lead == '0' && afterSign + 1 < text.size() && (text[afterSign + 1] == 'x' || text[afterSign + 1] == 'X'))
        text.resize(afterSign + 1);

    char* end = nullptr;
    errno = 0;
    const float parsed = std::strtof(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    // strtof flags subnormal results too; from_chars refuses only what overflows or underflows to zero.
    if (errno == ERANGE && (parsed == 0.0f || std::isinf(parsed))) return {stop, std::errc::result_out_of_range};
    value = parsed;
    return {stop, std::errc{}};
}

namespace
{

// The value's shortest round-trip digits ("125" for -0.0125) and the power of ten of the first one (-2).
void ShortestDigits(double value, std::string& digits, int& exponent)
{
    char text[40];
    for (int precision = 0; precision < 17; ++precision)
    {
        std::snprintf(text, sizeof text, "%.*e", precision, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    const std::string scientific = text;  // [-]d.ddde±xx
    const std::size_t mark = scientific.find('e');
    for (const char c : scientific.substr(0, mark))
        if (c >= '0' && c <= '9') digits += c;
    digits.erase(std::max<std::size_t>(1, digits.find_last_not_of('0') + 1));
    exponent = std::atoi(scientific.c_str() + mark + 1);
}

// A whole number is written with all its exact digits, not the shortest ones padded with zeros, as to_chars does.
std::string FixedText(double magnitude, const std::string& digits, int exponent)
{
    if (exponent < 0) return std::string("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() > whole) return digits.substr(0, whole).append(".").append(digits, whole);
    std::string text(whole + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.0f", magnitude);
    text.pop_back();
    return text;
}

std::string ScientificText(const std::string& digits, int exponent)
{
    char power[16];
    std::snprintf(power, sizeof power, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    std::string text = digits.substr(0, 1);
    if (digits.size() > 1) text.append(".").append(digits, 1);
    return text.append(power);
}

}  // namespace

std::to_chars_result DoubleToCharsBySnprintf(char* first, char* last, double value)
{
    std::string text;
    if (std::isnan(value))
        text = std::signbit(value) ? "-nan" : "nan";
    else if (std::isinf(value))
        text = value < 0 ? "-inf" : "inf";
    else if (value == 0.0)
        text = std::signbit(value) ? "-0" : "0";
    else
    {
        std::string digits;
        int exponent = 0;
        ShortestDigits(value, digits, exponent);
        const std::string fixed = FixedText(std::fabs(value), digits, exponent);
        const std::string scientific = ScientificText(digits, exponent);
        text = (value < 0 ? "-" : "") + (fixed.size() <= scientific.size() ? fixed : scientific);
    }
    if (text.size() > static_cast<std::size_t>(last - first)) return {last, std::errc::value_too_large};
    return {std::copy(text.begin(), text.end(), first), std::errc{}};
}
