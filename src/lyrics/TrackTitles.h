#pragma once

#include "disc/DiscText.h"

#include <string>

namespace qorv {

// The titles a disc shows: the one stored in the lyrics data file, else the
// disc's own (CD-Text, a sheet's TITLE line), else empty. The window's track
// buttons, its caption and the sing-along view all ask here; nothing is
// written (タイトル登録 stores what the title boxes show).
class TrackTitles {
public:
    explicit TrackTitles(std::string lyricsPath) : lyricsPath_(std::move(lyricsPath)) {}

    // The disc's own titles; empty for a disc that carries none.
    void setDiscText(DiscText text) { text_ = std::move(text); }
    const DiscText& discText() const { return text_; }

    // `discSection` is the disc's section (DiscSections::disc; NULs or
    // empty: no disc, which has no titles of its own).
    std::string discTitle(const std::string& discSection) const;
    std::string trackTitle(const std::string& discSection, int track) const;

private:
    std::string lyricsPath_;
    DiscText text_;
};

} // namespace qorv
