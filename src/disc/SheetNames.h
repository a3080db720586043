#pragma once

#include <string>
#include <vector>

namespace qorv {
struct SheetFile;
}

namespace qorv::sheet {

// The 8-bit code pages, beyond UTF-8, that a sheet's names are read in when
// their own bytes find no file: for each of the locale settings LC_ALL,
// LC_CTYPE, LANG and LANGUAGE's list, the 8-bit codeset it names
// (ru_RU.KOI8-R), else the Windows code page of its language (ru: CP1251,
// pl: CP1250, ...); then CP932, the code page of Japanese sheets and of this
// program's data file. Each once, as iconv names them.
std::vector<std::string> LocaleCodePages();

// `bytes` read in the code page `codePage` (a name from LocaleCodePages), as
// UTF-8, a byte the code page does not define as U+FFFD; empty when the code
// page is not known.
std::string DecodeCodePage(const std::string& bytes, const std::string& codePage);

// A sheet's FILE name looked up as sheet::ResolveFile looks it up: first as
// the sheet's bytes give it, then, when those find nothing and are not UTF-8,
// read in each of LocaleCodePages() in turn.
struct FoundName {
    std::string path;     // absolute; when nothing is found, the name as written
    bool found = false;   // a regular file is there
    std::string codePage; // the code page that found it; empty: the bytes as written
    // Nothing found and the name is not UTF-8: each code page tried, and the
    // path the name read in it gives.
    std::vector<std::pair<std::string, std::string>> tried;
};
FoundName FindNamedFile(const std::string& sheetPath, const std::string& name);

// Why a file with tried code pages was not found, naming each reading.
std::string NameProblem(const SheetFile& file);

// A name for a message: its UTF-8 as it is, any other byte as \xNN.
std::string Printable(const std::string& bytes);

} // namespace qorv::sheet
