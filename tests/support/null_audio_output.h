// null_audio_output.h: points OpenAL at its null output before anything in the test program opens a device, unless
// the environment already names an output, so audio tests need no sound card wherever they are started from.
#pragma once

#include <cstdlib>

namespace null_audio_output
{
// Runs during static initialisation, ahead of every test and test environment: OpenAL reads it only once.
inline const int kSelected = ::setenv("ALSOFT_DRIVERS", "null", 0);
} // namespace null_audio_output
