// Fuzz target for the disc-image front end: the input is written to a file
// named .cue, .toc or .nrg (chosen by its first byte) in a folder that also
// holds a small BIN and WAV for sheets to name, and opened as the program
// opens an Image= setting. An image that opens is then read once at each
// track's start and at its last sector.

#include "disc/OpenImage.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::filesystem::path& folder()
{
    static const std::filesystem::path path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "qorv-image-fuzz-XXXXXX").string();
        const char* made = mkdtemp(pattern.data());
        const std::filesystem::path dir = made != nullptr ? made : pattern;
        // 1 s of audio as a BIN (a.bin) and as a 16-bit WAV (a.wav).
        const std::vector<char> pcm(44100 * 4, 1);
        std::ofstream(dir / "a.bin", std::ios::binary).write(pcm.data(), static_cast<std::streamsize>(pcm.size()));
        std::ofstream wav(dir / "a.wav", std::ios::binary);
        const auto put32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) wav.put(static_cast<char>(v >> (8 * i))); };
        const auto put16 = [&](std::uint16_t v) { wav.put(static_cast<char>(v)); wav.put(static_cast<char>(v >> 8)); };
        wav.write("RIFF", 4);
        put32(36 + static_cast<std::uint32_t>(pcm.size()));
        wav.write("WAVEfmt ", 8);
        put32(16); put16(1); put16(2); put32(44100); put32(44100 * 4); put16(4); put16(16);
        wav.write("data", 4);
        put32(static_cast<std::uint32_t>(pcm.size()));
        wav.write(pcm.data(), static_cast<std::streamsize>(pcm.size()));
        return dir;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const char* const kinds[] = {".cue", ".toc", ".nrg"};
    const std::filesystem::path image = folder() / (std::string("image") + kinds[data[0] % 3]);
    {
        std::ofstream out(image, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    std::string reason;
    if (const std::shared_ptr<qorv::Disc> disc = qorv::OpenImageDisc(image.string(), reason)) {
        std::vector<std::int16_t> sector(588 * 2);
        const qorv::DiscToc& toc = disc->toc();
        for (std::size_t i = 0; i < toc.tracks.size(); ++i) {
            disc->readSectors(toc.tracks[i].startLsn, 1, sector.data());
            disc->readSectors(toc.endLsn(i) - 1, 1, sector.data());
        }
        disc->present();
        (void)disc->text();
    }
    std::filesystem::remove(image);
    return 0;
}
