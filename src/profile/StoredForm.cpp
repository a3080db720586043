/*
 * Predicts a value's round trip by writing it to an in-memory ProfileFile and reading it back. The
 * probe starts with just the real file's byte-order mark, so it takes on the same encoding without
 * the rest of the contents. Lost characters and the cut tail are then found by comparing the
 * cleaned input with its encoded form and with the value read.
 */
#include "profile/StoredForm.h"

#include "profile/Cp932.h"
#include "profile/ProfileFile.h"
#include "profile/ProfileNames.h"
#include "profile/Utf8.h"

#include <algorithm>
#include <fstream>

namespace qorv {

namespace {

std::string FileStart(const std::string& filePath)
{
    // A file that cannot be opened leaves gcount at 0, which gives an empty start.
    std::ifstream in(filePath, std::ios::binary);
    char head[3] = {};
    in.read(head, sizeof head);
    return std::string(head, static_cast<std::size_t>(in.gcount()));
}

} // namespace

StoredForm StoredFormOf(std::string_view value, const std::string& filePath)
{
    std::string start = FileStart(filePath);
    const ProfileFile::Encoding encoding = ProfileFile::EncodingOf(start);
    if (encoding == ProfileFile::Encoding::Cp932)
        start.clear();
    else if (encoding == ProfileFile::Encoding::Utf8)
        start.resize(3);
    else
        start.resize(2);

    const std::string clean = CleanProfileText(value);
    ProfileFile probe(start);
    probe.set("s", "k", clean);
    StoredForm form;
    form.value = probe.read("s", "k").value_or(std::string());

    const std::vector<std::string> characters = utf8::Characters(clean);
    if (encoding == ProfileFile::Encoding::Cp932) {
        for (const std::string& c : characters) {
            // A real '?' also encodes to "?", so it is ruled out before the test for loss.
            if (c != "?" && cp932::Encode(c) == "?" && std::find(form.lost.begin(), form.lost.end(), c) == form.lost.end())
                form.lost.push_back(c);
        }
        form.storedBytes = cp932::Encode(clean).size();
    } else {
        form.storedBytes = clean.size(); // UTF-16 files are cut by their UTF-8 text too
    }
    if (form.storedBytes > ProfileFile::kMaxValueBytes) {
        // A lost character comes back as one '?', so character counts still line up where byte
        // counts would not.
        const std::size_t kept = utf8::Characters(form.value).size();
        for (std::size_t i = kept; i < characters.size(); ++i)
            form.cutTail += characters[i];
    }
    return form;
}

} // namespace qorv
