// libass renders the exported ASS karaoke: at each character's time the
// characters due are in the primary colour (red) and the rest in the
// secondary (black), as the window shows them.

#include "lyrics/LyricsFile.h"
#include "lyrics/LyricsTime.h"
#include "lyrics/TrackLyrics.h"
#include "support/FileBytes.h"

#include <ass/ass.h>
#include <gtest/gtest.h>

#include <cstdarg>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qorv::lyrics;

constexpr std::uint32_t kRed = 0xFF000000;   // libass colours are RGBA, alpha 0 = opaque
constexpr std::uint32_t kBlack = 0x00000000;

// Ink of the fill colours, per character cell of the line on screen, and
// where the red ink ends and the black begins.
struct Cells {
    std::vector<long> red, black;
    int redRight = -1, blackLeft = 1 << 30;
};

// Splits the ink of the red and black images into `count` equal cells from
// its leftmost to its rightmost pixel: the line is full-width characters of
// one advance each.
Cells InkByCell(const ASS_Image* images, int count)
{
    int left = 1 << 30, right = -1;
    for (const ASS_Image* image = images; image; image = image->next) {
        if (image->color != kRed && image->color != kBlack)
            continue;
        for (int y = 0; y < image->h; ++y)
            for (int x = 0; x < image->w; ++x)
                if (image->bitmap[y * image->stride + x] > 128) {
                    left = std::min(left, image->dst_x + x);
                    right = std::max(right, image->dst_x + x);
                }
    }
    Cells cells{std::vector<long>(static_cast<std::size_t>(count)), std::vector<long>(static_cast<std::size_t>(count))};
    if (right < left)
        return cells;
    for (const ASS_Image* image = images; image; image = image->next) {
        if (image->color != kRed && image->color != kBlack)
            continue;
        std::vector<long>& ink = image->color == kRed ? cells.red : cells.black;
        for (int y = 0; y < image->h; ++y)
            for (int x = 0; x < image->w; ++x) {
                const int alpha = image->bitmap[y * image->stride + x];
                const int at = image->dst_x + x;
                const int cell = (at - left) * count / (right - left + 1);
                if (alpha > 128 && image->color == kRed)
                    cells.redRight = std::max(cells.redRight, at);
                if (alpha > 128 && image->color == kBlack)
                    cells.blackLeft = std::min(cells.blackLeft, at);
                if (alpha > 0 && cell >= 0 && cell < count)
                    ink[static_cast<std::size_t>(cell)] += alpha;
            }
    }
    return cells;
}

TEST(AssExport, LibassShowsTheDueCharactersRedAndTheRestBlack)
{
    const std::string demo = std::string(QORV_BIN_DIR) + "/demo/qorv-demo.qlt";
    const std::string bytes = qorv::test::ReadBytes(demo);
    const TrackLyrics lyrics = ReadTrackLyrics(demo, bytes.substr(1, bytes.find(']') - 1), 3);
    ASSERT_EQ(lyrics.lines.size(), 6u);
    std::string script = ExportLyrics(lyrics, Format::Ass);

    std::unique_ptr<ASS_Library, decltype(&ass_library_done)> library(ass_library_init(), ass_library_done);
    ASSERT_TRUE(library);
    ass_set_message_cb(
        library.get(), [](int level, const char*, va_list, void*) { (void)level; }, nullptr);
    std::unique_ptr<ASS_Renderer, decltype(&ass_renderer_done)> renderer(ass_renderer_init(library.get()),
                                                                       ass_renderer_done);
    ASSERT_TRUE(renderer);
    ass_set_frame_size(renderer.get(), 1280, 720);
    ass_set_fonts(renderer.get(), nullptr, "sans-serif", ASS_FONTPROVIDER_AUTODETECT, nullptr, 1);
    std::unique_ptr<ASS_Track, decltype(&ass_free_track)> track(
        ass_read_memory(library.get(), script.data(), script.size(), nullptr), ass_free_track);
    ASSERT_TRUE(track);
    ASSERT_EQ(track->n_events, 6);

    // Nothing before the first line starts.
    int changed = 0;
    EXPECT_EQ(ass_render_frame(renderer.get(), track.get(), FramesToCentiseconds(*lyrics.lines[0].start) * 10LL - 5,
                               &changed),
              nullptr);
    // Line 2, ソラシドうたおう: just before and just after each character's time.
    const LyricLine& line = lyrics.lines[2];
    const int count = static_cast<int>(SplitCharacters(line.text).size());
    ASSERT_EQ(count, 8);
    const long long startMs = FramesToCentiseconds(*line.start) * 10LL;
    for (int k = 0; k < count; ++k) {
        const long long dueMs = FramesToCentiseconds(line.charTimes[static_cast<std::size_t>(k)]) * 10LL;
        for (const long long at : {dueMs - 5, dueMs + 5}) {
            if (at < startMs)
                continue;
            const int red = at > dueMs ? k + 1 : k;
            const Cells cells = InkByCell(ass_render_frame(renderer.get(), track.get(), at, &changed), count);
            for (int cell = 0; cell < count; ++cell) {
                const long redInk = cells.red[static_cast<std::size_t>(cell)];
                const long blackInk = cells.black[static_cast<std::size_t>(cell)];
                ASSERT_GT(redInk + blackInk, 1000) << "no ink in cell " << cell << " at " << at << " ms";
                // Equal cells cut a little into wide neighbours: the colour
                // that fills a cell is what counts there.
                if (cell < red)
                    EXPECT_GT(redInk, 5 * blackInk) << "cell " << cell << " at " << at << " ms";
                else
                    EXPECT_GT(blackInk, 5 * redInk) << "cell " << cell << " at " << at << " ms";
            }
            EXPECT_LT(cells.redRight, cells.blackLeft) << "red ink right of black at " << at << " ms";
        }
    }
}

} // namespace
