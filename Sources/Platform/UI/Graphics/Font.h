#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class FontWeight { Regular, Medium, Semibold, Bold, Heavy, Black };

// A typeface at a size in points. The system font is Inter (Debian's fonts-inter), so
// text looks and measures the same on every machine; when Inter is missing, the default
// sans-serif font stands in and the console says so once.
class Font {
public:
    // The system font at 17 points, regular.
    Font();

    [[nodiscard]] static Font system(double size, FontWeight weight = FontWeight::Regular);
    [[nodiscard]] static Font italicSystem(double size, FontWeight weight = FontWeight::Regular);
    // A font by its PostScript-style name ("SF-Pro-Text-Bold": family "SF Pro Text",
    // weight bold). When no such family is installed: the system font of that size in
    // the weight (and slant) the name implies.
    [[nodiscard]] static Font named(std::string_view name, double size);

    [[nodiscard]] double size() const { return size_; }
    [[nodiscard]] FontWeight weight() const { return weight_; }
    [[nodiscard]] bool isItalic() const { return italic_; }
    // The installed family that draws this font.
    [[nodiscard]] const std::string& familyName() const { return family_; }
    [[nodiscard]] Font withSize(double size) const;
    [[nodiscard]] Font withWeight(FontWeight weight) const;

    // Metrics in points.
    [[nodiscard]] double lineHeight() const;
    [[nodiscard]] double ascender() const;
    [[nodiscard]] double descender() const;

    // The family the system font uses on this machine ("Inter" when installed).
    [[nodiscard]] static const std::string& systemFamily();
    // The weight a font name's style suffix implies ("Bold", "SemiBold", "Heavy", ...).
    [[nodiscard]] static FontWeight weightFromName(std::string_view name);

    friend bool operator==(const Font&, const Font&) = default;

private:
    Font(std::string family, double size, FontWeight weight, bool italic);

    std::string family_;
    double size_ = 17;
    FontWeight weight_ = FontWeight::Regular;
    bool italic_ = false;
};

}  // namespace platform
