#pragma once

#include "support/DiscImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qorv::test {

// Writes interleaved 16-bit samples as an audio file through libsndfile;
// `format` is libsndfile's (SF_FORMAT_WAV | SF_FORMAT_PCM_16, ...). Throws
// when it cannot.
void WriteAudioFile(const std::string& path, int format, const std::vector<std::int16_t>& samples, int channels = 2,
                    int sampleRate = 44100);

// A BIN's 16-bit little-endian stereo samples.
std::vector<std::int16_t> ReadBinSamples(const std::string& path);

// The sectors [first, end) of interleaved stereo samples.
std::vector<std::int16_t> Sectors(const std::vector<std::int16_t>& samples, std::int64_t first, std::int64_t end);

// A rip as EAC writes it: one FLAC file per track, each holding its track's
// INDEX 00 pregap at its start (INDEX 00 00:00:00, INDEX 01 after it), with
// `samples` laid out as WriteDiscImage lays out `layout`; returns the cue's
// path. `names` gives the files' names (default NN.flac).
std::string WriteFlacRip(const std::string& directory, const std::string& stem, const ImageLayout& layout,
                         const std::vector<std::int16_t>& samples, std::vector<std::string> names = {});

} // namespace qorv::test
