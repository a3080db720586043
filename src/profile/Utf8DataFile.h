#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

// A profile file saved as UTF-8 without a byte-order mark, as every Linux
// editor saves by default, reads as garbled Shift_JIS. These find such a file
// and turn it into the Shift_JIS file the program and the older program read.

// True when `bytes` have no byte-order mark, are valid UTF-8, hold text
// beyond ASCII and are not valid Shift_JIS text: a file that only UTF-8
// explains. A pure ASCII file reads the same either way; a file of Shift_JIS
// and UTF-8 mixed cannot be converted without guessing.
bool IsUtf8WithoutMark(std::string_view bytes);

struct Utf8Conversion {
    bool converted = false;
    std::string backupPath;               // the old bytes, kept
    std::vector<std::size_t> lossyLines;  // 1-based lines with characters Shift_JIS cannot hold (now '?')
    std::string error;                    // why nothing was converted
    int errorNumber = 0;                  // errno behind `error`, 0 when none
};

// Converts the file at `path` to Shift_JIS when IsUtf8WithoutMark holds for
// it: first the old bytes are saved as `path`.utf8.bak (or .utf8.bak.2, .3,
// ... when an older, different backup is in the way), then the file is
// replaced in one atomic save. Line endings and every ASCII byte stay as they
// are. The whole conversion holds the writers' lock (FileLock), as every
// save does. On failure the file is unchanged.
Utf8Conversion ConvertUtf8FileToShiftJis(const std::string& path);

} // namespace qorv
