#include "Platform/UI/Controls/Label.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <climits>
#include <cmath>

#include "Platform/UI/Graphics/QtGeometry.h"
#include "Platform/UI/Graphics/QtGraphicsContext.h"

namespace platform {

namespace {

// A width no line reaches: "no limit".
constexpr double kUnlimitedWidth = 1e6;
constexpr double kFitSlack = 0.5;
const QChar kEllipsis(0x2026);

double roundedUp(double length)
{
    return std::ceil(length - 1e-6);
}

}  // namespace

struct Label::TextLayout {
    double width = 0;
    double height = 0;
    QString text;
    std::unique_ptr<QTextLayout> body;
    int bodyLines = 0;  // the lines of `body` that are shown
    std::unique_ptr<QTextLayout> truncatedLine;
    Size size;

    template <typename Visit>
    void forEachLine(Visit&& visit) const
    {
        for (int index = 0; index < bodyLines; ++index) visit(body->lineAt(index));
        if (truncatedLine) visit(truncatedLine->lineAt(0));
    }
};

Label::Label()
{
    setUserInteractionEnabled(false);
}

Label::Label(std::string text) : Label()
{
    text_ = std::move(text);
}

Label::~Label() = default;

void Label::textChanged()
{
    drawLayout_.reset();
    measureLayout_.reset();
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void Label::setText(std::string text)
{
    if (text == text_) return;
    text_ = std::move(text);
    textChanged();
}

void Label::setFont(const Font& font)
{
    if (font == font_) return;
    font_ = font;
    textChanged();
}

void Label::setTextColor(const Color& color)
{
    if (color == textColor_) return;
    textColor_ = color;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment)
{
    if (alignment == textAlignment_) return;
    textAlignment_ = alignment;
    drawLayout_.reset();
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines)
{
    lines = std::max(0, lines);
    if (lines == numberOfLines_) return;
    numberOfLines_ = lines;
    textChanged();
}

void Label::setUnderlined(bool underlined)
{
    if (underlined == underlined_) return;
    underlined_ = underlined;
    textChanged();
}

void Label::setStyledText(const StyledText& styled)
{
    setText(styled.text);
    if (styled.font) setFont(*styled.font);
    if (styled.color) setTextColor(*styled.color);
    setUnderlined(styled.underline);
}

void Label::setPreferredMaxLayoutWidth(double width)
{
    if (width == preferredMaxLayoutWidth_) return;
    preferredMaxLayoutWidth_ = width;
    invalidateIntrinsicContentSize();
}

const Label::TextLayout& Label::layoutFor(double width, double height, std::unique_ptr<TextLayout>& slot) const
{
    if (slot && slot->width == width && slot->height == height) return *slot;
    auto layout = std::make_unique<TextLayout>();
    layout->width = width;
    layout->height = height;
    layout->text = QString::fromStdString(text_);
    layout->text.replace(QChar('\n'), QChar::LineSeparator);

    QFont font = toQFont(font_);
    font.setUnderline(underlined_);
    const double lineWidth = width > 0 ? width : kUnlimitedWidth;
    const int maxLines = numberOfLines_ > 0 ? numberOfLines_ : INT_MAX;
    auto alignedX = [&](double naturalWidth) {
        if (width <= 0) return 0.0;
        switch (textAlignment_) {
            case TextAlignment::Left:
                return 0.0;
            case TextAlignment::Center:
                return (width - naturalWidth) / 2;
            case TextAlignment::Right:
                return width - naturalWidth;
        }
        return 0.0;
    };

    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    layout->body = std::make_unique<QTextLayout>(layout->text, font);
    layout->body->setTextOption(option);

    double y = 0;
    double widest = 0;
    if (!layout->text.isEmpty()) {
        layout->body->beginLayout();
        for (QTextLine line = layout->body->createLine(); line.isValid(); line = layout->body->createLine()) {
            line.setLineWidth(lineWidth);
            const int shown = layout->bodyLines + 1;
            const bool moreText = line.textStart() + line.textLength() < layout->text.size();
            const bool atLineLimit = shown >= maxLines;
            const bool atHeightLimit = height > 0 && y + 2 * line.height() > height + kFitSlack;
            if (moreText && (atLineLimit || atHeightLimit)) {
                // The rest of the text goes on this line, cut short with an ellipsis.
                QString rest = layout->text.mid(line.textStart());
                const auto breakAt = rest.indexOf(QChar::LineSeparator);
                if (breakAt >= 0) rest = rest.left(breakAt).trimmed() + kEllipsis;
                const QString elided = QFontMetricsF(font).elidedText(rest, Qt::ElideRight, lineWidth);
                layout->truncatedLine = std::make_unique<QTextLayout>(elided, font);
                QTextOption single = option;
                single.setWrapMode(QTextOption::NoWrap);
                layout->truncatedLine->setTextOption(single);
                layout->truncatedLine->beginLayout();
                QTextLine last = layout->truncatedLine->createLine();
                last.setLineWidth(lineWidth);
                last.setPosition(QPointF(alignedX(last.naturalTextWidth()), y));
                layout->truncatedLine->endLayout();
                widest = std::max(widest, last.naturalTextWidth());
                y += last.height();
                break;
            }
            line.setPosition(QPointF(alignedX(line.naturalTextWidth()), y));
            widest = std::max(widest, line.naturalTextWidth());
            y += line.height();
            layout->bodyLines = shown;
        }
        layout->body->endLayout();
    }
    layout->size = {widest, y};
    slot = std::move(layout);
    return *slot;
}

Size Label::intrinsicContentSizeForWidth(double width) const
{
    if (numberOfLines_ == 1 || width <= 0) return intrinsicContentSize();
    return sizeThatFits(width);
}

Size Label::sizeThatFits(double width) const
{
    if (text_.empty()) return {0, 0};
    const Size size = layoutFor(width > 0 ? width : 0, 0, measureLayout_).size;
    return {roundedUp(size.width), roundedUp(size.height)};
}

Size Label::intrinsicContentSize() const
{
    if (numberOfLines_ == 1) return sizeThatFits(0);
    const double width = preferredMaxLayoutWidth_ > 0 ? preferredMaxLayoutWidth_ : widthForIntrinsicSize_;
    return sizeThatFits(width);
}

int Label::lineCount(double width) const
{
    const TextLayout& layout = layoutFor(width > 0 ? width : 0, 0, measureLayout_);
    return layout.bodyLines + (layout.truncatedLine ? 1 : 0);
}

std::vector<std::string> Label::visibleLines() const
{
    const Rect bounds = presentedBounds();
    const TextLayout& layout = layoutFor(bounds.width(), bounds.height(), drawLayout_);
    std::vector<std::string> lines;
    for (int index = 0; index < layout.bodyLines; ++index) {
        const QTextLine line = layout.body->lineAt(index);
        QString text = layout.text.mid(line.textStart(), line.textLength());
        text.replace(QChar::LineSeparator, QString());
        lines.push_back(text.trimmed().toStdString());
    }
    if (layout.truncatedLine) lines.push_back(layout.truncatedLine->text().toStdString());
    return lines;
}

void Label::layoutSubviews()
{
    // A wrapping label's height follows from its width: measure again once the width is known.
    if (numberOfLines_ != 1 && preferredMaxLayoutWidth_ <= 0 && bounds().width() != widthForIntrinsicSize_) {
        widthForIntrinsicSize_ = bounds().width();
        invalidateIntrinsicContentSize();
    }
}

Rect Label::drawingExtent() const
{
    const Rect bounds = presentedBounds();
    if (text_.empty()) return bounds;
    const double textHeight = layoutFor(bounds.width(), bounds.height(), drawLayout_).size.height;
    const double margin = font_.size() / 2;
    const double top = std::min(bounds.minY(), bounds.midY() - textHeight / 2) - margin;
    const double bottom = std::max(bounds.maxY(), bounds.midY() + textHeight / 2) + margin;
    return {bounds.x() - margin, top, bounds.width() + 2 * margin, bottom - top};
}

void Label::drawContent(GraphicsContext& context) const
{
    if (text_.empty()) return;
    drawText(context, presentedBounds());
}

void Label::drawText(GraphicsContext& context, const Rect& rect) const
{
    drawLabelText(context, rect, textColor_);
}

void Label::drawLabelText(GraphicsContext& context, const Rect& rect, const Color& color, TextDrawingMode mode,
                          double lineWidth) const
{
    if (text_.empty() || color.isClear()) return;
    QPainter& painter = QtGraphicsContext::painterOf(context);
    const TextLayout& layout = layoutFor(rect.width(), rect.height(), drawLayout_);
    const QPointF origin(rect.x(), rect.y() + (rect.height() - layout.size.height) / 2);

    painter.save();
    if (mode != TextDrawingMode::Fill) {
        QPainterPath outline;
        layout.forEachLine([&](const QTextLine& line) {
            for (const QGlyphRun& run : line.glyphRuns()) {
                const QRawFont font = run.rawFont();
                const auto glyphs = run.glyphIndexes();
                const auto positions = run.positions();
                for (qsizetype index = 0; index < glyphs.size(); ++index) {
                    outline.addPath(font.pathForGlyph(glyphs[index]).translated(positions[index]));
                }
            }
        });
        QPen pen(toQColor(color), lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.save();
        painter.translate(origin);
        painter.strokePath(outline, pen);
        painter.restore();
    }
    if (mode != TextDrawingMode::Stroke) {
        painter.setPen(toQColor(color));
        layout.forEachLine([&](const QTextLine& line) { line.draw(&painter, origin); });
    }
    painter.restore();
}

}  // namespace platform
