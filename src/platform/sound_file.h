// sound_file.h: a sound file opened through libsndfile (WAV, OGG Vorbis, FLAC) and read as float frames for OpenAL.
// Private to the platform's audio; sound.cpp decodes whole files with it, music_stream.cpp streams them, and
// SoundFileProblem (audio.h) checks a whole file with it.
#pragma once

#include <memory>
#include <sndfile.h>
#include <string>

// An open, seekable sound file of one or two channels; closed when destroyed.
struct SoundFile
{
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> handle{nullptr, sf_close};
    int channels = 0;
    int sampleRate = 0;   // frames per second
    long long frames = 0; // frames in the whole file
    int openAlFormat = 0; // AL_FORMAT_MONO_FLOAT32 or AL_FORMAT_STEREO_FLOAT32
};

// Opens a file OpenAL can play as it stands; null when it is missing, not a regular file, undecodable, empty or not
// mono/stereo, and then `problem` (when given) says which, in a few words.
std::unique_ptr<SoundFile> OpenSoundFile(const char* fileName, std::string* problem = nullptr);

// Reads up to frameCount frames of interleaved samples into out; returns the frames read (0 at the end).
long long ReadSoundFrames(SoundFile& file, float* out, long long frameCount);

// Goes back to the first frame; false when the file cannot seek.
bool RewindSoundFile(SoundFile& file);
