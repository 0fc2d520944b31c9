// json_scanner.h: walks JSON text once and hands each value to a handler as it is met (objects, keys, arrays,
// numbers, strings, literals), without building anything. Strings without escapes are views into the text. What
// the values mean is the handler's business (tmj_document.cpp).
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tiled
{

// "parse error at line L, column C: what was expected and what was found".
class JsonSyntaxError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// The handler's side of a scan: one call per value, views valid only during the call.
class JsonHandler
{
  public:
    virtual ~JsonHandler() = default;
    virtual void Null() = 0;
    virtual void Flag(bool value) = 0;
    virtual void Signed(std::int64_t value) = 0; // a negative whole number
    virtual void Unsigned(std::uint64_t value) = 0;
    // Whole numbers from 0 up of at most 19 digits that follow one another in an array, in order: the scanner
    // hands them over in runs, so an array of thousands (a tile layer's gids) costs a call per run, not per number.
    virtual void WholeNumbers(std::span<const std::uint64_t> values) = 0;
    virtual void Fraction(std::string_view text) = 0; // with a fraction or an exponent, or too large for 64 bits
    virtual void String(std::string_view text) = 0;
    virtual void Key(std::string_view name) = 0;
    virtual void StartObject() = 0;
    virtual void EndObject() = 0;
    virtual void StartArray() = 0;
    virtual void EndArray() = 0;
};

// Scans the whole text (a UTF-8 byte-order mark first is skipped): exactly one JSON value with only whitespace
// around it, strings valid UTF-8. Nesting costs the scanner one byte a level and no stack; the handler may throw to
// stop it. Throws JsonSyntaxError at the first fault.
void ScanJson(std::string_view text, JsonHandler& handler);

} // namespace tiled
