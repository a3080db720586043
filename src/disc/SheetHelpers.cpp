#include "disc/FrameSource.h"
#include "disc/ImageSheet.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace qorv::sheet {

bool ReadText(const std::string& path, std::size_t maxBytes, std::string& text, std::string& error)
{
    if (!IsRegularFile(path, error))
        return false;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // The size limit is applied before the buffer is allocated.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        close(fd);
        error = path + (S_ISREG(st.st_mode) ? " is too large for a sheet" : " is not a regular file");
        return false;
    }
    text.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t got = read(fd, text.data() + done, text.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    close(fd);
    // Keeps only the bytes that arrived, in case the file ends before the size fstat gave.
    text.resize(done);
    // Has to precede the zero-byte check, because UTF-16 text is full of zero bytes and would be
    // reported as binary data.
    if (text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF'))) {
        error = path + " is in UTF-16; save the sheet as UTF-8 or Shift_JIS";
        return false;
    }
    if (text.find('\0') != std::string::npos) {
        error = path + " is not a sheet: it holds binary data";
        return false;
    }
    // A UTF-8 byte order mark would otherwise stick to the first keyword.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    return true;
}

std::string ResolveFile(const std::string& sheetPath, const std::string& name)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::absolute(sheetPath).parent_path().lexically_normal();
    const auto regular = [](const fs::path& path) {
        std::error_code ec;
        return fs::is_regular_file(path, ec);
    };
    // 1. The name as written, from the sheet's folder, as long as it stays
    //    in that folder (a subfolder is fine, `..` out of it is not).
    const fs::path given(name);
    const fs::path written = (folder / given).lexically_normal();
    const auto [folderEnd, writtenAt] = std::mismatch(folder.begin(), folder.end(), written.begin(), written.end());
    const bool inFolder = !given.is_absolute() && folderEnd == folder.end();
    if (inFolder && regular(written))
        return written.string();
    // 2. Sheets written on Windows: its last part (after a backslash too) in
    //    the sheet's folder, in any case, and for an audio file one of the
    //    same stem in another audio format (a .wav rip made .flac since).
    const std::size_t slash = name.find_last_of("\\/");
    const std::string base = name.substr(slash == std::string::npos ? 0 : slash + 1);
    const auto stemOf = [](const std::string& file) { return Upper(file.substr(0, file.find_last_of('.'))); };
    const std::string wanted = Upper(base);
    const bool audio = IsAudioFileName(base);
    std::string sameStem;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        if (!regular(it->path()))
            continue;
        if (Upper(candidate) == wanted)
            return it->path().string();
        if (audio && sameStem.empty() && IsAudioFileName(candidate) && stemOf(candidate) == stemOf(base))
            sameStem = it->path().string();
    }
    if (!sameStem.empty())
        return sameStem;
    // 3. An absolute path as written.
    if (given.is_absolute() && regular(given))
        return given.lexically_normal().string();
    // Nothing there: the name as written, for the reason the opener gives
    // (a name out of the folder by its last part in the folder, so the
    // opener never reads outside it either).
    if (given.is_absolute())
        return given.lexically_normal().string();
    return inFolder ? written.string() : (folder / base).string();
}

// Takes exactly three fields of one to four digits, and leaves `sectors` untouched on failure.
bool ParseMsf(const std::string& text, std::int64_t& sectors)
{
    int fields[3] = {0, 0, 0};
    int n = 0;
    std::size_t i = 0;
    while (n < 3) {
        const std::size_t start = i;
        long value = 0;
        // Minutes beyond 9999 are no disc's, and would overflow libcue's
        // frame counts.
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && i - start < 4)
            value = value * 10 + (text[i++] - '0');
        if (i == start)
            return false;
        fields[n++] = static_cast<int>(value);
        if (n < 3) {
            if (i >= text.size() || text[i] != ':')
                return false;
            ++i;
        }
    }
    // Text after the third field fails, as do seconds from 60 and frames from 75.
    if (i != text.size() || fields[1] >= 60 || fields[2] >= 75)
        return false;
    // 75 sectors make a second: 03:10:20 is 190 * 75 + 20 = 14270.
    sectors = (static_cast<std::int64_t>(fields[0]) * 60 + fields[1]) * 75 + fields[2];
    return true;
}

std::string Upper(std::string text)
{
    // The unsigned parameter matters: toupper is undefined for negative values, which bytes above
    // 0x7F would give as plain char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool IsAudioFileName(const std::string& name)
{
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    const std::string ext = Upper(name.substr(dot + 1));
    return ext == "WAV" || ext == "WAVE" || ext == "FLAC" || ext == "OGG" || ext == "OGA" || ext == "MP3"
        || ext == "AIF" || ext == "AIFF";
}

} // namespace qorv::sheet
