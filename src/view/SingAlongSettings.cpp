/*
 * Reads the sing-along window's look and place from its settings section, and writes the place
 * back. Both readers start from a default-built struct, fetch each key as text through one helper,
 * and replace a number, switch or colour only when its text parses and passes its check, so one
 * bad value does not disturb the others. The look is only read here.
 */
#include "view/SingAlongSettings.h"

#include "profile/Profile.h"
#include "profile/ProfileCache.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace qorv {

namespace {

std::string Read(const std::string& key, const std::string& path)
{
    return ReadIniString(kSingAlongSection, key, "", path);
}

// The whole text must be a number: "12" gives 12, while "", " 12", "+12", "12px" and a value too
// large for long give nullopt.
std::optional<long> WholeNumber(const std::string& text)
{
    long value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || at != end)
        return std::nullopt;
    return value;
}

void ReadColor(const std::string& key, const std::string& path, QColor& color)
{
    // QColor also takes colour names such as "red"; text it cannot parse, or none, gives an
    // invalid colour and leaves the caller's default.
    const QColor stored(QString::fromStdString(Read(key, path)));
    if (stored.isValid())
        color = stored;
}

} // namespace

SingAlongLook ReadSingAlongLook(const std::string& settingsPath)
{
    SingAlongLook look;
    if (const std::string family = Read("FontFamily", settingsPath); !family.empty())
        look.fontFamily = QString::fromStdString(family);
    bool ok = false;
    const double percent = QString::fromStdString(Read("FontSize", settingsPath)).toDouble(&ok);
    if (ok && std::isfinite(percent) && percent >= 1 && percent <= 50)
        look.fontPercent = percent;
    ReadColor("UnsungColor", settingsPath, look.unsung);
    ReadColor("SungColor", settingsPath, look.sung);
    ReadColor("OutlineColor", settingsPath, look.outline);
    ReadColor("NextColor", settingsPath, look.next);
    ReadColor("BackgroundColor", settingsPath, look.background);
    if (const std::optional<long> sweep = WholeNumber(Read("Sweep", settingsPath)))
        look.sweep = *sweep != 0;
    return look;
}

SingAlongPlace ReadSingAlongPlace(const std::string& settingsPath)
{
    SingAlongPlace place;
    place.screen = QString::fromStdString(Read("Screen", settingsPath));
    const auto left = WholeNumber(Read("Left", settingsPath));
    const auto top = WholeNumber(Read("Top", settingsPath));
    const auto width = WholeNumber(Read("Width", settingsPath));
    const auto height = WholeNumber(Read("Height", settingsPath));
    constexpr long kLimit = 100000;
    const auto sane = [](const std::optional<long>& v, long low) { return v && *v >= low && *v <= kLimit; };
    // All four numbers or none: with Width missing or 0, a good Left is dropped too and the
    // geometry stays null. The limit also keeps the casts to int in range.
    if (sane(left, -kLimit) && sane(top, -kLimit) && sane(width, 1) && sane(height, 1))
        place.geometry = QRect(static_cast<int>(*left), static_cast<int>(*top), static_cast<int>(*width),
                               static_cast<int>(*height));
    place.fullScreen = WholeNumber(Read("FullScreen", settingsPath)).value_or(0) != 0;
    return place;
}

bool WriteSingAlongPlace(const SingAlongPlace& place, const std::string& settingsPath)
{
    // (The profile layer keeps a line break in the screen's name from
    // reaching the file as one.)
    std::vector<std::pair<std::string, std::string>> values{{"Screen", place.screen.toStdString()}};
    // A null rectangle adds no geometry keys, since its zero width and height would be refused on
    // reading.
    if (!place.geometry.isNull()) {
        values.emplace_back("Left", std::to_string(place.geometry.x()));
        values.emplace_back("Top", std::to_string(place.geometry.y()));
        values.emplace_back("Width", std::to_string(place.geometry.width()));
        values.emplace_back("Height", std::to_string(place.geometry.height()));
    }
    values.emplace_back("FullScreen", place.fullScreen ? "1" : "0");
    return EditIniSection(kSingAlongSection, values, [](std::string_view) { return false; }, settingsPath);
}

} // namespace qorv
