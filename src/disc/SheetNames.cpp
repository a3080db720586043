/*
 * Finds on disk the file a sheet names when the name's bytes are not valid UTF-8. The
 * environment's locales suggest code pages in order of preference; the name is decoded by one
 * after another and looked up beside the sheet, and the first reading that names a regular file
 * wins. Readings that fail are kept with their paths, so the error message can show what was
 * tried. Nothing is cached: the environment is read again on every search.
 */
#include "disc/SheetNames.h"

#include "disc/ImageSheet.h"
#include "profile/Cp932.h"
#include "profile/Utf8.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace qorv::sheet {

namespace {

// Last resort in the page list, and the value that sends DecodeCodePage to the cp932 codec instead
// of iconv.
constexpr const char* kJapanese = "CP932";

// The Windows code page that sheets written on a system of this language
// use: what a ripper there writes when it does not write UTF-8.
std::string codePageOfLanguage(std::string_view locale)
{
    const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
    // Two letters after the underscore: zh_TW.UTF-8 gives zh and TW, while plain zh gives no
    // territory and so CP936 below.
    const std::string_view territory = locale.size() > language.size() && locale[language.size()] == '_'
        ? locale.substr(language.size() + 1, 2)
        : std::string_view();
    struct Entry {
        const char* codePage;
        std::initializer_list<std::string_view> languages;
    };
    static const Entry table[] = {
        {"CP932", {"ja"}},
        {"CP949", {"ko"}},
        {"CP874", {"th"}},
        {"CP1250", {"pl", "cs", "sk", "hu", "sl", "hr", "ro", "bs", "sq"}},
        {"CP1251", {"ru", "uk", "be", "bg", "mk", "sr", "kk", "ky", "mn", "tg"}},
        {"CP1253", {"el"}},
        {"CP1254", {"tr", "az"}},
        {"CP1255", {"he", "yi"}},
        {"CP1256", {"ar", "fa", "ur"}},
        {"CP1257", {"et", "lt", "lv"}},
        {"CP1258", {"vi"}},
    };
    if (language.empty() || language == "C" || language == "POSIX")
        return {};
    if (language == "zh")
        return territory == "TW" || territory == "HK" || territory == "MO" ? "CP950" : "CP936";
    for (const Entry& entry : table) {
        if (std::find(entry.languages.begin(), entry.languages.end(), language) != entry.languages.end())
            return entry.codePage;
    }
    // Any language not in the table lands here, so de_DE gives CP1252.
    return "CP1252";
}

// An 8-bit codeset a locale names itself (ru_RU.KOI8-R, ru_RU.CP1251).
std::string codesetOf(std::string_view locale)
{
    const auto dot = locale.find('.');
    if (dot == std::string_view::npos)
        return {};
    // Without an @ the count is still huge, so substr runs to the end; with one, the modifier is
    // cut off.
    std::string codeset = Upper(std::string(locale.substr(dot + 1, locale.find('@', dot) - dot - 1)));
    // UTF-8 is no candidate: names that are valid UTF-8 never reach the guessing.
    if (codeset == "UTF-8" || codeset == "UTF8" || codeset.empty())
        return {};
    return codeset;
}

} // namespace

std::vector<std::string> LocaleCodePages()
{
    std::vector<std::string> locales;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0')
            locales.emplace_back(value);
    }
    if (const char* list = std::getenv("LANGUAGE"); list != nullptr) {
        std::string_view rest(list);
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            // Skips empty entries, as in de::fr.
            if (colon != 0)
                locales.emplace_back(rest.substr(0, colon));
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    std::vector<std::string> pages;
    // A repeated page keeps its first, more preferred place.
    const auto add = [&pages](const std::string& page) {
        if (!page.empty() && std::find(pages.begin(), pages.end(), page) == pages.end())
            pages.push_back(page);
    };
    for (const std::string& locale : locales) {
        // The codeset the locale states goes before the one guessed from its language:
        // ru_RU.KOI8-R gives KOI8-R, CP1251, then CP932.
        add(codesetOf(locale));
        add(codePageOfLanguage(locale));
    }
    add(kJapanese);
    return pages;
}

// Returns an empty string when iconv does not know the page; FindNamedFile then passes over that
// page.
std::string DecodeCodePage(const std::string& bytes, const std::string& codePage)
{
    if (codePage == kJapanese)
        return cp932::Decode(bytes); // the profile layer's codec, as the data file's text
    iconv_t converter = iconv_open("UTF-8", codePage.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
        return {};
    // Each byte becomes at most 4 bytes of UTF-8, or the 3 of U+FFFD.
    std::string out(bytes.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* to = out.data();
    std::size_t outLeft = out.size();
    // On a bad byte iconv stops with all four cursors moved up to it, so the loop patches that
    // byte and resumes there.
    while (inLeft > 0) {
        if (iconv(converter, &in, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1))
            break;
        // EINVAL is a multibyte character cut off at the end of the name. Other errors end the
        // loop and keep what was converted.
        if (errno != EILSEQ && errno != EINVAL)
            break;
        // A byte the code page does not define: shown as U+FFFD, as the
        // CP932 codec shows one.
        std::memcpy(to, "\xEF\xBF\xBD", 3);
        to += 3;
        outLeft -= 3;
        // Steps over one byte only, so the next may still begin a valid character.
        ++in;
        --inLeft;
    }
    iconv_close(converter);
    out.resize(out.size() - outLeft);
    return out;
}

FoundName FindNamedFile(const std::string& sheetPath, const std::string& name)
{
    const auto isFile = [](const std::string& path) {
        std::error_code ec;
        return std::filesystem::is_regular_file(path, ec);
    };
    FoundName found;
    // ResolveFile returns a path even when nothing is there, hence the separate check.
    found.path = ResolveFile(sheetPath, name);
    found.found = isFile(found.path);
    if (found.found || utf8::IsValid(name))
        return found;
    for (const std::string& page : LocaleCodePages()) {
        const std::string decoded = DecodeCodePage(name, page);
        if (decoded.empty())
            continue;
        const std::string path = ResolveFile(sheetPath, decoded);
        if (isFile(path)) {
            found.path = path;
            found.found = true;
            found.codePage = page;
            // A success carries no failed readings.
            found.tried.clear();
            return found;
        }
        found.tried.emplace_back(page, path);
    }
    // The path is still the one resolved from the undecoded bytes.
    return found;
}

// Keeps valid UTF-8 sequences and writes other bytes as hex escapes, so byte 0x83 becomes the four
// characters \x83.
std::string Printable(const std::string& bytes)
{
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = utf8::SequenceLength(bytes, i);
        if (length > 0) {
            out.append(bytes, i, length);
            i += length;
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(bytes[i]));
        out += escaped;
        ++i;
    }
    return out;
}

// Expects a file whose search failed; the readings are listed in the order tried, each as page
// (path).
std::string NameProblem(const SheetFile& file)
{
    std::string readings;
    for (const auto& [page, path] : file.triedCodePages)
        readings += (readings.empty() ? "" : ", ") + page + " (" + Printable(path) + ")";
    return "the FILE name " + Printable(file.path) + " is not UTF-8, and read as " + readings
        + " it names no file either";
}

} // namespace qorv::sheet
