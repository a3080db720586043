#include "profile/Utf8DataFile.h"

#include "profile/Cp932.h"
#include "profile/FileSave.h"
#include "profile/ProfileCache.h"
#include "profile/Utf8.h"

#include <algorithm>
#include <filesystem>

namespace qorv {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD, what Decode makes of a byte that is no character

bool HasByteOrderMark(std::string_view bytes)
{
    return bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

// The name for the backup: the plain one, unless a different file holds it.
std::string BackupPathFor(const std::string& path, std::string_view bytes)
{
    // Tries .utf8.bak, then .utf8.bak.2, .3 and so on. A candidate that exists but cannot be read
    // is passed over like one with other contents, so it is not overwritten.
    for (int n = 1;; ++n) {
        const std::string candidate = path + ".utf8.bak" + (n == 1 ? std::string() : "." + std::to_string(n));
        std::error_code ec;
        if (!std::filesystem::exists(candidate, ec))
            return candidate;
        FileIdentity identity;
        bool missing = false;
        std::string error;
        const auto old = ReadWholeFile(candidate, identity, missing, error);
        if (old && *old == bytes)
            return candidate; // the same backup again
    }
}

// The 1-based lines of `text` whose Shift_JIS form `encoded` holds more '?'
// than they do. A trail byte is never 0x0A, so both split at the same '\n's.
std::vector<std::size_t> LossyLines(std::string_view text, std::string_view encoded)
{
    std::vector<std::size_t> lines;
    std::size_t number = 1;
    // The <= lets the last line be compared even without a '\n'; its end is text.size(), so the
    // next start lies past it and the loop stops.
    for (std::size_t start = 0, encodedStart = 0; start <= text.size(); ++number) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::size_t encodedEnd = std::min(encoded.find('\n', encodedStart), encoded.size());
        const auto marks = [](std::string_view s, std::size_t from, std::size_t to) {
            return std::count(s.begin() + static_cast<std::ptrdiff_t>(from), s.begin() + static_cast<std::ptrdiff_t>(to), '?');
        };
        // Counts are compared because a line may hold '?' of its own: one before and two after
        // means one character was lost.
        if (marks(encoded, encodedStart, encodedEnd) != marks(text, start, end))
            lines.push_back(number);
        start = end + 1;
        encodedStart = encodedEnd + 1;
    }
    return lines;
}

} // namespace

bool IsUtf8WithoutMark(std::string_view bytes)
{
    if (HasByteOrderMark(bytes))
        return false;
    // An empty file also ends here, since all_of holds for no bytes.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return false;
    if (!utf8::IsValid(bytes))
        return false;
    // Bytes that are valid in both encodings decode without a replacement character, so an
    // ambiguous file is not reported as UTF-8.
    return cp932::Decode(bytes).find(kReplacement) != std::string::npos;
}

Utf8Conversion ConvertUtf8FileToShiftJis(const std::string& path)
{
    Utf8Conversion result;
    FileIdentity identity;
    bool missing = false;
    const auto bytes = ReadWholeFile(path, identity, missing, result.error);
    if (!bytes) {
        result.errorNumber = LastFileErrorNumber();
        return result;
    }
    if (!IsUtf8WithoutMark(*bytes)) {
        result.error = path + " is not a UTF-8 file without a byte-order mark; it is left as it is";
        return result;
    }
    result.backupPath = BackupPathFor(path, *bytes);
    FileIdentity saved;
    if (!SaveFileAtomically(result.backupPath, *bytes, saved, result.error)) {
        result.errorNumber = LastFileErrorNumber();
        return result;
    }
    const std::string encoded = cp932::Encode(*bytes);
    result.lossyLines = LossyLines(*bytes, encoded);
    if (!SaveFileAtomically(path, encoded, saved, result.error)) {
        result.errorNumber = LastFileErrorNumber();
        return result;
    }
    result.converted = true;
    // Saved beside the cache: the next read examines the file again.
    NextIniReadTick();
    return result;
}

} // namespace qorv
