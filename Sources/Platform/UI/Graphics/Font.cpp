/*
 * Resolves font names to installed families and converts the resulting Font values to QFont for
 * drawing and measuring. The named constructors look up the family, falling back to systemFamily,
 * and store the outcome, so withSize and withWeight need no new lookup. The metric methods go
 * through toQFont, so they measure with the same settings as any text drawn with its result. The
 * family list and the system family are each determined on first use and kept for the rest of the
 * run.
 */
#include "Platform/UI/Graphics/Font.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "Platform/Foundation/Console.h"
#include "Platform/UI/Graphics/QtGeometry.h"

namespace platform {

namespace {

constexpr const char* kSystemFamilyName = "Inter";
constexpr double kDefaultSize = 17;

std::string lowercased(std::string_view text)
{
    std::string result(text);
    // std::tolower needs a value in the range of unsigned char, so the lambda takes its argument
    // as one; a plain negative char would be undefined behaviour.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

QFont::Weight qtWeight(FontWeight weight)
{
    switch (weight) {
        case FontWeight::Regular:
            return QFont::Normal;
        case FontWeight::Medium:
            return QFont::Medium;
        case FontWeight::Semibold:
            return QFont::DemiBold;
        case FontWeight::Bold:
            return QFont::Bold;
        case FontWeight::Heavy:
            return QFont::ExtraBold;
        case FontWeight::Black:
            return QFont::Black;
    }
    return QFont::Normal;
}

// The installed family with this name, compared without case.
std::optional<std::string> installedFamily(const std::string& name)
{
    if (name.empty()) return std::nullopt;
    // Read once, so a family registered with Qt after the first lookup is not found here.
    static const QStringList families = QFontDatabase::families();
    const QString wanted = QString::fromStdString(name);
    for (const QString& family : families) {
        // Answers with the spelling of the installed family, not the one asked for.
        if (family.compare(wanted, Qt::CaseInsensitive) == 0) return family.toStdString();
    }
    return std::nullopt;
}

// The style words a PostScript-style name may end with.
bool isStyleWord(const std::string& word)
{
    // These must be lower case, since callers pass a lowercased word. Some, such as "light" and
    // "book", have no weight of their own here: they are cut off the family name and the weight
    // stays Regular.
    static const char* const words[] = {"regular",      "medium",         "semibold",    "demibold",    "bold",
                                        "heavy",        "extrabold",      "black",       "italic",      "bolditalic",
                                        "mediumitalic", "semibolditalic", "heavyitalic", "blackitalic", "book",
                                        "roman",        "light",          "thin"};
    return std::any_of(std::begin(words), std::end(words), [&](const char* candidate) { return word == candidate; });
}

}  // namespace

Font::Font() : Font(systemFamily(), kDefaultSize, FontWeight::Regular, false) {}

Font::Font(std::string family, double size, FontWeight weight, bool italic)
    : family_(std::move(family)), size_(std::max(0.0, size)), weight_(weight), italic_(italic)
{
}

const std::string& Font::systemFamily()
{
    // The static initialiser runs once, which also limits the console message to one.
    static const std::string family = [] {
        if (auto installed = installedFamily(kSystemFamilyName)) return *installed;
        const std::string fallback = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family().toStdString();
        Console::print("Font: the system font Inter is not installed (fonts-inter); using " + fallback);
        return fallback;
    }();
    return family;
}

Font Font::system(double size, FontWeight weight)
{
    return {systemFamily(), size, weight, false};
}

Font Font::italicSystem(double size, FontWeight weight)
{
    return {systemFamily(), size, weight, true};
}

FontWeight Font::weightFromName(std::string_view name)
{
    const std::string lower = lowercased(name);
    const auto dash = lower.find_last_of('-');
    // Without a dash the whole name is searched, so "InterBold" gives Bold.
    const std::string style = dash == std::string::npos ? lower : lower.substr(dash + 1);
    auto has = [&](const char* word) { return style.find(word) != std::string::npos; };
    // The order matters because "semibold", "demibold" and "extrabold" all contain "bold"; testing
    // for plain bold earlier would catch them too.
    if (has("black")) return FontWeight::Black;
    if (has("heavy") || has("extrabold")) return FontWeight::Heavy;
    if (has("semibold") || has("demibold")) return FontWeight::Semibold;
    if (has("bold")) return FontWeight::Bold;
    if (has("medium")) return FontWeight::Medium;
    return FontWeight::Regular;
}

Font Font::named(std::string_view name, double size)
{
    const std::string full(name);
    const auto dash = full.find_last_of('-');
    // Only a known style word after the last dash is split off. "SF-Pro-Text-Bold" gives the
    // family "SF-Pro-Text" and Bold, while "SF-Pro-Text" stays whole because "text" is no style
    // word.
    const bool hasStyle = dash != std::string::npos && isStyleWord(lowercased(full.substr(dash + 1)));
    // Asking weightFromName only when there is a style keeps a family name that happens to contain
    // "black" or "bold" from setting the weight.
    const FontWeight weight = hasStyle ? weightFromName(full) : FontWeight::Regular;
    const bool italic = hasStyle && lowercased(full.substr(dash + 1)).find("italic") != std::string::npos;

    std::string family = hasStyle ? full.substr(0, dash) : full;
    std::string spaced = family;
    std::replace(spaced.begin(), spaced.end(), '-', ' ');
    // The spelling with spaces is tried first, then the hyphenated one, for families whose real
    // name contains a dash.
    for (const std::string& candidate : {spaced, family}) {
        if (auto installed = installedFamily(candidate)) return {*installed, size, weight, italic};
    }
    return {systemFamily(), size, weight, italic};
}

Font Font::withSize(double size) const
{
    return {family_, size, weight_, italic_};
}

Font Font::withWeight(FontWeight weight) const
{
    return {family_, size_, weight, italic_};
}

QFont toQFont(const Font& value)
{
    QFont font(QString::fromStdString(value.familyName()));
    // Qt takes whole pixel sizes above zero, so 17.4 draws and measures as 17, and a size of 0
    // becomes 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(value.size()))));
    font.setWeight(qtWeight(value.weight()));
    font.setItalic(value.isItalic());
    // Unhinted outlines keep text metrics the same at every pixel ratio.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

double Font::lineHeight() const
{
    // Qt's height is ascent plus descent; the extra leading between lines is not part of it.
    return QFontMetricsF(toQFont(*this)).height();
}

double Font::ascender() const
{
    return QFontMetricsF(toQFont(*this)).ascent();
}

double Font::descender() const
{
    return QFontMetricsF(toQFont(*this)).descent();
}

}  // namespace platform
