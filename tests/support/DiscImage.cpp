/*
 * Builds disc images whose audio frames number themselves, so a test can tell from the sound where
 * on the disc it came from. WriteDiscImage() walks the layout once, and one running sector counter
 * supplies both the cue times and the frame numbers. WriteTocImage() reuses it for the raw file,
 * then describes the same sectors in a second text format.
 */
#include "support/DiscImage.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace qorv::test {

namespace {
constexpr int kFramesPerSector = 588;

void put16(std::vector<char>& out, std::uint16_t v, bool bigEndian)
{
    const char lo = static_cast<char>(v & 0xFF);
    const char hi = static_cast<char>(v >> 8);
    out.push_back(bigEndian ? hi : lo);
    out.push_back(bigEndian ? lo : hi);
}
} // namespace

// A second is 75 sectors: 4651 sectors are 62 seconds and one sector, written 01:02:01.
std::string CueTime(int sectors)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", sectors / 75 / 60, sectors / 75 % 60, sectors % 75);
    return text;
}

std::string WriteDiscImage(const std::string& directory, const std::string& stem, const ImageLayout& layout)
{
    const std::string binName = stem + ".bin";
    std::string cue = "FILE \"" + binName + "\" " + (layout.bigEndian ? "MOTOROLA" : "BINARY") + "\n";
    std::vector<char> bin;
    int sector = 0;
    auto writeSectors = [&](int count, bool audio) {
        for (int s = 0; s < count; ++s, ++sector) {
            for (int f = 0; f < kFramesPerSector; ++f) {
                // Counted from the start of the BIN, data sectors included. Sector 150 begins at
                // frame 88200, stored as left 22664 and right 1.
                const auto index = static_cast<std::uint32_t>(sector * kFramesPerSector + f);
                if (audio) {
                    put16(bin, static_cast<std::uint16_t>(index & 0xFFFF), layout.bigEndian);
                    put16(bin, static_cast<std::uint16_t>(index >> 16), layout.bigEndian);
                } else {
                    // Loud noise, so data played as audio would show.
                    for (int b = 0; b < 4; ++b)
                        bin.push_back(static_cast<char>(0x7F));
                }
            }
        }
    };
    for (std::size_t i = 0; i < layout.tracks.size(); ++i) {
        const ImageTrack& track = layout.tracks[i];
        char header[64];
        std::snprintf(header, sizeof header, "  TRACK %02zu %s\n", i + 1, track.audio ? "AUDIO" : "MODE1/2352");
        cue += header;
        // Track 1 takes its pregap from leadingSectors; a pregapSectors set on it has no effect.
        const int pregap = i == 0 ? layout.leadingSectors : track.pregapSectors;
        if (pregap > 0) {
            cue += "    INDEX 00 " + CueTime(sector) + "\n";
            writeSectors(pregap, track.audio);
        }
        cue += "    INDEX 01 " + CueTime(sector) + "\n";
        // A pregap is part of the track before it on the disc; here it was
        // written above, so the track's own sectors follow.
        const ImageTrack* next = i + 1 < layout.tracks.size() ? &layout.tracks[i + 1] : nullptr;
        // With 150 sectors here and a next pregap of 50, 100 are written now and 50 under the next
        // track's INDEX 00, so the two INDEX 01 times stay 150 apart.
        writeSectors(track.sectors - (next != nullptr ? next->pregapSectors : 0), track.audio);
    }
    const std::string cuePath = directory + "/" + stem + ".cue";
    std::ofstream(directory + "/" + binName, std::ios::binary).write(bin.data(), static_cast<std::streamsize>(bin.size()));
    std::ofstream(cuePath) << cue;
    return cuePath;
}

std::string WriteTocImage(const std::string& directory, const std::string& stem, const ImageLayout& layout)
{
    ImageLayout raw = layout;
    raw.bigEndian = true;
    WriteDiscImage(directory, stem, raw); // the .bin; its .cue is not used
    std::string toc = "CD_DA\n";
    int start = 0;
    for (const ImageTrack& track : layout.tracks) {
        // Each entry gives a start and a length: after a track of 150 sectors, one of 300 reads
        // 00:02:00 00:04:00.
        toc += "\nTRACK AUDIO\nFILE \"" + stem + ".bin\" " + CueTime(start) + " " + CueTime(track.sectors) + "\n";
        start += track.sectors;
    }
    const std::string tocPath = directory + "/" + stem + ".toc";
    std::ofstream(tocPath) << toc;
    return tocPath;
}

} // namespace qorv::test
