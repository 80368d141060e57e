#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/UI/Core/View.h"
#include "Platform/UI/Graphics/Font.h"
#include "Platform/UI/Graphics/GraphicsContext.h"

namespace platform {

// A text with its own look, for styled titles; unset fields keep the label's.
struct StyledText {
    std::string text;
    std::optional<Font> font;
    std::optional<Color> color;
    bool underline = false;
    friend bool operator==(const StyledText&, const StyledText&) = default;
};

// Read-only text in one font and colour. Lines wrap at word boundaries (a word longer
// than a line breaks anywhere); `numberOfLines` limits them (0: no limit) and a text
// that does not fit ends its last line with an ellipsis. The text block is centred
// vertically in the bounds; when the bounds are too short, only the lines that fit are
// drawn and the last of them is truncated.
//
// Labels take no touches by default (user interaction off), so touches reach the view
// below.
class Label : public View {
public:
    Label();
    explicit Label(std::string text);
    ~Label() override;

    [[nodiscard]] std::string typeName() const override { return "Label"; }

    [[nodiscard]] const std::string& text() const { return text_; }
    void setText(std::string text);
    [[nodiscard]] const Font& font() const { return font_; }
    void setFont(const Font& font);
    [[nodiscard]] const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    [[nodiscard]] TextAlignment textAlignment() const { return textAlignment_; }
    void setTextAlignment(TextAlignment alignment);
    [[nodiscard]] int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    [[nodiscard]] bool isUnderlined() const { return underlined_; }
    void setUnderlined(bool underlined);
    // Applies a styled text: its text, and its font, colour and underline where given.
    void setStyledText(const StyledText& styled);

    // The width at which a multi-line label wraps for its intrinsic size; 0 (the
    // default) means its current width once it has one, else no limit.
    [[nodiscard]] double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
    void setPreferredMaxLayoutWidth(double width);

    // The size of the text laid out in `width` points (<= 0: no limit), rounded up to
    // whole points; an empty text is 0 × 0.
    [[nodiscard]] Size sizeThatFits(double width) const;
    [[nodiscard]] Size intrinsicContentSize() const override;
    // A wrapping label's size when laid out `width` wide: its lines at that width.
    [[nodiscard]] Size intrinsicContentSizeForWidth(double width) const override;
    // The lines the text takes when laid out in `width` points, after the line limit.
    [[nodiscard]] int lineCount(double width) const;
    // The text as drawn in the current bounds, line by line, ellipsis included.
    [[nodiscard]] std::vector<std::string> visibleLines() const;

    void layoutSubviews() override;
    // Lays the text out for the bounds and makes its text image at the device resolution
    // of `context` where one pays (see Label.cpp).
    void prepareContent(GraphicsContext& context) const final;
    // Draws what `prepareContent` made: the text image, or the laid-out lines.
    void drawContent(GraphicsContext& context) const final;
    // The bounds and the text block around them, with room for glyph overhangs and outlines.
    [[nodiscard]] Rect drawingExtent() const override;

    // Draws the text as a normal label would in `rect` (bounds coordinates), in `color`:
    // filled, or stroked with round joins and `lineWidth` points (FillStroke: both, the
    // outline first). A subclass drawing an outline in another colour strokes first and
    // fills after.
    void drawLabelText(GraphicsContext& context, const Rect& rect, const Color& color,
                       TextDrawingMode mode = TextDrawingMode::Fill, double lineWidth = 0) const;

protected:
    [[nodiscard]] AccessibilityRole defaultAccessibilityRole() const override { return AccessibilityRole::Label; }
    [[nodiscard]] std::string defaultAccessibilityLabel() const override { return text_; }
    // The drawing hook: draws the text in `rect` (the bounds). The default fills it in
    // the text colour.
    virtual void drawText(GraphicsContext& context, const Rect& rect) const;

private:
    friend class LabelTestApi;
    struct TextLayout;
    // The layout for `width` × `height` kept in `slot`, made first when the slot holds
    // another (not while a frame paints: it is made when the frame is prepared).
    const TextLayout& layoutFor(double width, double height, std::unique_ptr<TextLayout>& slot) const;
    struct BackingStorePlan;
    [[nodiscard]] BackingStorePlan backingStorePlan(const AffineTransform& toDevice) const;
    void textChanged();
    [[nodiscard]] bool isHiddenByBackground() const;

    std::string text_;
    Font font_;
    Color textColor_ = Color::black();
    TextAlignment textAlignment_ = TextAlignment::Left;
    int numberOfLines_ = 1;
    bool underlined_ = false;
    double preferredMaxLayoutWidth_ = 0;
    double widthForIntrinsicSize_ = 0;
    // Counts the changes that change which pixels the text covers (not its colour).
    std::uint64_t textGeneration_ = 0;
    // Drawing and measuring use different widths; each keeps its own layout.
    mutable std::unique_ptr<TextLayout> drawLayout_;
    mutable std::unique_ptr<TextLayout> measureLayout_;
    // The drawn text at device resolution, reused while nothing that changes its pixels
    // changes (see Label.cpp).
    struct BackingStore;
    mutable std::unique_ptr<BackingStore> backingStore_;
    // The text image kept, as an identity that changes when it is made again; nullptr for none.
    [[nodiscard]] const void* textImageIdentity() const;
};

}  // namespace platform
