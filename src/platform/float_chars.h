// float_chars.h: floats to text and back by std::from_chars's and std::to_chars's rules on every standard library
// the game builds with. Emscripten's C++ library has them for integers only; there the same rules run on top of
// strtof and snprintf.
#pragma once

#include <charconv>

// std::from_chars for float: no leading white space or plus sign, decimal digits with an optional exponent, "inf"
// or "nan"; on failure value keeps what it held.
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value);

// std::to_chars for double: the shortest text that reads back as the same value, fixed or scientific, whichever is
// shorter (fixed on a tie).
std::to_chars_result DoubleToChars(char* first, char* last, double value);

// The C-library forms behind the two where the C++ library lacks them; public so that the desktop tests hold them
// to the standard ones.
std::from_chars_result FloatFromCharsByStrtof(const char* first, const char* last, float& value);
std::to_chars_result DoubleToCharsBySnprintf(char* first, char* last, double value);
