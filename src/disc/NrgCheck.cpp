/*
 * Walks the chunk table of a disc image and accepts it only if each chunk is of a known kind, has
 * a size that kind allows and ends before the footer. CheckNrgImage takes the offset of the first
 * chunk from the footer in the last 12 bytes, then steps from header to header until END!. readAt
 * fetches the bytes, bigEndian decodes the numbers and sizeFits judges the sizes. Chunk contents
 * are not read, and every refusal fills `error`.
 */
#include "disc/NrgCheck.h"

#include "disc/FrameSource.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qorv {

namespace {

constexpr std::uint64_t kMaxTableBytes = 64 * 1024;

std::uint64_t bigEndian(const unsigned char* p, int bytes)
{
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

// pread may give fewer bytes than asked, so the loop goes on until the range is full; end of file
// and a read error both give false.
bool readAt(int fd, std::uint64_t offset, unsigned char* out, std::size_t bytes)
{
    std::size_t done = 0;
    while (done < bytes) {
        const ssize_t got = pread(fd, out + done, bytes - done, static_cast<off_t>(offset + done));
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// Whether a chunk of this kind may have this size; unknown kinds are refused,
// since libcdio's reader would take them on trust.
bool sizeFits(const std::string& id, std::uint64_t size)
{
    if (id == "CUEX" || id == "CUES")
        return size > 0 && size % 8 == 0;
    // A head of 22 bytes, then 42 for each track: 106 bytes hold two tracks (22 + 84), while 100
    // are refused.
    if (id == "DAOX")
        return size >= 22 && (size - 22) % 42 == 0;
    if (id == "DAOI")
        return size >= 22 && (size - 22) % 30 == 0;
    if (id == "ETN2")
        return size > 0 && size % 32 == 0;
    if (id == "ETNF")
        return size > 0 && size % 20 == 0;
    if (id == "SINF" || id == "MTYP")
        return size == 4;
    if (id == "CDTX")
        return size % 18 == 0;
    if (id == "END!")
        return size == 0;
    if (id == "AFNM" || id == "DINF" || id == "RELO" || id == "TOCT")
        return true;
    return false;
}

} // namespace

bool CheckNrgImage(const std::string& path, std::string& error)
{
    std::string why;
    if (!IsRegularFile(path, why)) {
        error = "is missing or not a file";
        return false;
    }
    // O_NONBLOCK keeps the open from hanging should the path have become a FIFO since the check
    // above.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        if (fd >= 0)
            close(fd);
        error = "cannot be read";
        return false;
    }
    struct Close {
        int fd;
        ~Close() { close(fd); }
    } closer {fd};
    const auto size = static_cast<std::uint64_t>(st.st_size);
    unsigned char tail[12];
    // The length is tested first, since the unsigned size - 12 would wrap on a shorter file.
    if (size < 12 || !readAt(fd, size - 12, tail, 12)) {
        error = "is not a Nero image: it is too short";
        return false;
    }
    // NER5 starts 12 bytes before the end with a 64-bit offset after it, NERO 8 bytes before the
    // end with a 32-bit one.
    std::uint64_t chunks = 0;
    if (std::memcmp(tail, "NER5", 4) == 0)
        chunks = bigEndian(tail + 4, 8);
    else if (std::memcmp(tail + 4, "NERO", 4) == 0)
        chunks = bigEndian(tail + 8, 4);
    else {
        error = "is not a Nero image: it has no NER5 or NERO footer";
        return false;
    }
    const std::uint64_t footerAt = std::memcmp(tail, "NER5", 4) == 0 ? size - 12 : size - 8;
    // libcdio reads everything from the chunk table to the file's end into
    // memory at once; Nero's tables take a few kilobytes.
    if (chunks > footerAt || footerAt - chunks > kMaxTableBytes) {
        error = "is damaged: its footer points " + std::string(chunks > footerAt ? "past its end" : "too far back");
        return false;
    }
    bool sawCues = false;
    bool sawDao = false;
    // Tracks the track tables have given so far: libcdio keeps at most 99,
    // and reads a DAO chunk's entry for each of them whatever its size.
    std::uint64_t tracks = 0;
    std::uint64_t at = chunks;
    // Each pass advances by at least the 8 header bytes; the cap ends a table of empty chunks, of
    // which 64 KiB could hold 8192.
    for (int n = 0; n < 4096; ++n) {
        unsigned char header[8];
        if (at + 8 > footerAt || !readAt(fd, at, header, 8)) {
            error = "is damaged: its chunk table runs past its end";
            return false;
        }
        const std::string id(reinterpret_cast<const char*>(header), 4);
        const std::uint64_t chunkSize = bigEndian(header + 4, 4);
        // The size comes from 32 bits, so this 64-bit sum cannot wrap.
        if (!sizeFits(id, chunkSize) || at + 8 + chunkSize > footerAt) {
            error = "is damaged: chunk \"" + id + "\" at byte " + std::to_string(at) + " has a size of "
                + std::to_string(chunkSize) + " that does not fit";
            return false;
        }
        const bool trackTable = id == "CUEX" || id == "CUES" || id == "ETNF" || id == "ETN2";
        // A table that gives no tracks is refused below, so a nonzero count means that one came
        // before.
        if (trackTable && tracks > 0) {
            error = "is damaged: it holds a second track table (\"" + id + "\")";
            return false;
        }
        // Cue entries take 8 bytes, two per track plus the extra ones subtracted here: a CUEX of
        // 32 bytes has 4 entries, so (4 - 2) / 2 = 1 track.
        if (id == "CUEX")
            tracks = chunkSize / 8 >= 3 ? (chunkSize / 8 - 2) / 2 : 0;
        else if (id == "CUES")
            tracks = chunkSize / 8 >= 2 ? (chunkSize / 8 - 1) / 2 : 0;
        else if (id == "ETNF")
            tracks = chunkSize / 20;
        else if (id == "ETN2")
            tracks = chunkSize / 32;
        if (trackTable && (tracks == 0 || tracks > 99)) {
            error = "is damaged: its track table \"" + id + "\" holds " + std::to_string(tracks) + " tracks";
            return false;
        }
        // With 12 tracks counted, a DAOX needs at least 22 + 12 * 42 = 526 bytes; with none
        // counted yet, room for one track is still required.
        if ((id == "DAOX" || id == "DAOI") && chunkSize < 22 + std::max<std::uint64_t>(tracks, 1) * (id == "DAOX" ? 42 : 30)) {
            error = "is damaged: chunk \"" + id + "\" describes fewer than its " + std::to_string(tracks) + " tracks";
            return false;
        }
        sawCues = sawCues || id == "CUEX" || id == "CUES";
        sawDao = sawDao || id == "DAOX" || id == "DAOI" || id == "ETN2" || id == "ETNF";
        if (id == "END!") {
            if (!sawCues && !sawDao) {
                error = "is damaged: it holds no track table";
                return false;
            }
            return true;
        }
        at += 8 + chunkSize;
    }
    error = "is damaged: its chunk table does not end";
    return false;
}

} // namespace qorv
