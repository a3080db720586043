#pragma once

// Generators of lyrics data files for the benchmarks: a large one shaped like
// a real collection (track sections such as 52:37:45-3 with Title, W, T and
// S keys, Shift_JIS values) and a small one of about 1 KB.

#include "Smoke.h"

#include "profile/Cp932.h"

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace qorv::bench {

struct DataFile {
    std::vector<std::pair<std::string, std::string>> keys; // every (section, key) written
    std::size_t bytes = 0;
};

namespace detail {

inline std::string TrackTime(std::mt19937& random)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", static_cast<unsigned>(random() % 10),
                  static_cast<unsigned>(random() % 60), static_cast<unsigned>(random() % 75));
    return text;
}

// A lyric line of `characters` Japanese characters, 0x5C and 0x5D trail
// bytes and half-width kana among them.
inline std::string LyricLine(std::mt19937& random, int characters)
{
    static const char* const pool[] = {"表", "ソ", "ゾ", "あ", "い", "う", "え", "お", "か", "き",
                                       "空", "夢", "愛", "君", "ｶ", "ﾗ", "ｵ", "ｹ", "星", "歌"};
    std::string utf8;
    for (int i = 0; i < characters; ++i)
        utf8 += pool[random() % (sizeof pool / sizeof pool[0])];
    return cp932::Encode(utf8);
}

inline DataFile Write(const std::string& path, int discs, int tracksPerDisc, int linesPerTrack,
                      int charactersPerLine, int timedCharacters, unsigned seed)
{
    std::mt19937 random(seed);
    DataFile file;
    std::string text;
    const auto add = [&](const std::string& section, const std::string& key, const std::string& value) {
        text += key + "=" + value + "\r\n";
        file.keys.emplace_back(section, key);
    };
    for (int disc = 0; disc < discs; ++disc) {
        char discKey[16];
        std::snprintf(discKey, sizeof discKey, "%02d:%02u:%02u", 40 + disc % 40,
                      static_cast<unsigned>(disc / 40 % 60), static_cast<unsigned>(disc % 75));
        text += std::string("[") + discKey + "]\r\n";
        add(discKey, "Title", LyricLine(random, 8));
        text += "\r\n";
        for (int track = 1; track <= tracksPerDisc; ++track) {
            const std::string section = std::string(discKey) + "-" + std::to_string(track);
            text += "[" + section + "]\r\n";
            add(section, "Title", LyricLine(random, 6));
            for (int n = 0; n < linesPerTrack; ++n)
                add(section, "W" + std::to_string(n), LyricLine(random, charactersPerLine));
            for (int n = 0; n < linesPerTrack; ++n)
                add(section, "T" + std::to_string(n), TrackTime(random));
            for (int n = 0; n < linesPerTrack; ++n)
                for (int k = 0; k < timedCharacters; ++k)
                    add(section, "S" + std::to_string(n) + "-" + std::to_string(k), TrackTime(random));
            text += "\r\n";
        }
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
    file.bytes = text.size();
    return file;
}

} // namespace detail

// About 5 MB: 2,000 track sections (200 discs of 10 tracks) of 141 keys each:
// Title, W0-W19, T0-T19 and S0-0 to S19-4.
inline DataFile WriteBenchmarkDataFile(const std::string& path, unsigned seed = 1)
{
    return detail::Write(path, 200, 10, 20, 14, 5, seed);
}

// About 50 MB: a collection of 2,000 discs of 10 tracks shaped as above.
// Disc 100 has the same key ("60:02:25") as in the 5 MB file. A smoke run
// writes the 5 MB one instead.
inline DataFile WriteLargeDataFile(const std::string& path, unsigned seed = 1)
{
    return detail::Write(path, Brief(2000, 200), 10, 20, 14, 5, seed);
}

// About 1 KB: one disc with one track of a few lines.
inline DataFile WriteSmallDataFile(const std::string& path, unsigned seed = 1)
{
    return detail::Write(path, 1, 1, 8, 14, 5, seed);
}

// A random (section, key) that exists in the file.
inline const std::pair<std::string, std::string>& RandomKey(const DataFile& file, std::mt19937& random)
{
    return file.keys[random() % file.keys.size()];
}

} // namespace qorv::bench
