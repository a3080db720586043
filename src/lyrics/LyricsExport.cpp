/*
 * Builds a disc's lyrics files in memory, then puts them on disk. ExportDisc reads each track from
 * the data file, skips those with nothing to write, and pairs a cleaned name with the finished
 * bytes. Its result goes to WriteExportFiles, whose threads share one counter for the next file
 * and otherwise work apart. Both layers report trouble through notes or outcomes, so one bad track
 * or file does not stop the rest.
 */
#include "lyrics/LyricsExport.h"

#include "lyrics/LyricsFile.h"
#include "lyrics/TrackLyrics.h"
#include "profile/FileSave.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

namespace qorv::lyrics {

namespace {

constexpr int kMaxTracks = 99;
constexpr std::size_t kMaxNameBytes = 200;

} // namespace

// With track 3 and the title "A/B." the slash becomes '_' and the last dot is dropped, which gives
// "03 A_B.lrc".
std::string ExportFileName(int track, std::string_view title, Format format)
{
    std::string safe;
    for (const std::string_view character : SplitCharacters(title)) {
        const auto byte = static_cast<unsigned char>(character[0]);
        const bool refused = character.size() == 1 &&
                             (byte < 0x20 || byte == 0x7F || std::string_view("/\\:*?\"<>|").find(character[0]) !=
                                                                 std::string_view::npos);
        // Stops before the character that would pass the limit, so a multi-byte character is not
        // split.
        if (safe.size() + character.size() > kMaxNameBytes)
            break;
        safe += refused ? std::string_view("_") : character;
    }
    // Has to follow the cut above, which can leave a blank or a dot at the end. A title of nothing
    // else ends up empty, and the name is then the number alone.
    while (!safe.empty() && (safe.back() == '.' || safe.back() == ' '))
        safe.pop_back();
    char number[16];
    std::snprintf(number, sizeof number, "%02d", track);
    // The number goes first, so the name never starts with a dot.
    return std::string(number) + (safe.empty() ? "" : " " + safe) + std::string(FormatExtension(format));
}

std::vector<ExportedFile> ExportDisc(const std::string& dataFile, std::string_view discKey, Format format,
                                     std::vector<Note>& notes)
{
    std::vector<ExportedFile> files;
    for (int track = 1; track <= kMaxTracks; ++track) {
        const TrackLyrics lyrics = ReadTrackLyrics(dataFile, discKey, track);
        if (lyrics.lines.empty())
            continue;
        if (format != Format::Text && lyrics.timedLineCount() == 0) {
            notes.push_back({track, "has lines but no times; not exported", "歌詞に時間がないため書き出しませんでした"});
            continue;
        }
        files.push_back({track, ExportFileName(track, lyrics.title, format), ExportLyrics(lyrics, format)});
    }
    return files;
}

bool WriteExportFile(const std::string& path, std::string_view bytes, std::string& error)
{
    FileIdentity saved;
    return SaveFileAtomically(path, bytes, saved, error);
}

std::vector<ExportWrite> WriteExportFiles(const std::string& folder, const std::vector<ExportedFile>& files)
{
    constexpr std::size_t kWriters = 8;
    // Filled completely before a thread starts: growing the vector later would move the entries
    // that the writers refer to.
    std::vector<ExportWrite> outcomes;
    for (const ExportedFile& file : files)
        outcomes.push_back({folder + "/" + file.name, std::string()});
    // Each writer takes the next file and owns its outcome alone.
    std::atomic<std::size_t> next{0};
    const auto write = [&] {
        // The atomic increment hands each index to one writer. A writer ends when its index
        // reaches the file count.
        for (std::size_t i = next++; i < files.size(); i = next++)
            WriteExportFile(outcomes[i].path, files[i].content, outcomes[i].error);
    };
    std::vector<std::thread> writers;
    for (std::size_t w = 0; w < std::min(kWriters, files.size()); ++w)
        writers.emplace_back(write);
    for (std::thread& writer : writers)
        writer.join();
    return outcomes;
}

} // namespace qorv::lyrics
