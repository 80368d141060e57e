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

// Text costs far more to draw than to copy: at large sizes Qt draws every glyph from its
// outline, and outlined titles are stroked path by path. So the label keeps what it drew
// in an image at device resolution and copies that while the same pixels are wanted. The
// key holds everything that changes them: the display generation (every setter of the
// label or a subclass calls setNeedsDisplay), the bounds' size, the device scale and,
// for an unrotated label, the fraction of a device pixel where it lands, so that the copy
// is drawn on whole pixels, without resampling. A rotated label (a tilted card) is drawn
// from an upright image at its scale, with smooth resampling.
//
// An image is made only for a key seen on two frames running: text whose scale or
// position changes every frame (an animation) is drawn directly, as before. And only where
// it pays: text too large for Qt's glyph cache (drawn from outlines) or drawn by a
// subclass (outlines, several passes), within a budget shared by every label; small
// plain text is drawn from the glyph cache as fast as an image would be copied.
struct Label::BackingStore {
    BackingStore() = default;
    BackingStore(const BackingStore&) = delete;
    BackingStore& operator=(const BackingStore&) = delete;
    ~BackingStore() { release(); }

    void release()
    {
        bytesHeld() -= static_cast<std::size_t>(image.sizeInBytes());
        image = QImage();
        hasImage = false;
    }
    // What every label's backing store holds together.
    static std::size_t& bytesHeld()
    {
        static std::size_t bytes = 0;
        return bytes;
    }

    struct Key {
        std::uint64_t generation = 0;
        double width = 0;
        double height = 0;
        double scale = 0;
        double phaseX = 0;
        double phaseY = 0;
        bool upright = true;
        friend bool operator==(const Key&, const Key&) = default;
    };
    Key key;
    bool hasImage = false;
    QImage image;
    Rect extent;
};

namespace {

// Larger text is drawn directly: its image would cost more memory than it saves time.
constexpr double kMaxBackingStorePixels = 2048.0 * 1024.0;
// What all labels' images may hold together; beyond it, text is drawn directly.
constexpr std::size_t kBackingStoreBudgetBytes = 12u << 20;
// The largest glyph, in device pixels, that Qt's glyph cache keeps; larger text is drawn
// from outlines every time.
constexpr double kGlyphCacheLimit = 64;

// The fraction of a device pixel, rounded so that float noise does not miss the cache.
double phase(double position)
{
    const double fraction = position - std::floor(position);
    return std::round(fraction * 256) / 256;
}

}  // namespace

// Plain text in the colour of the opaque background right behind it cannot be seen (a
// card that hides its text until it comes to the top): it is not drawn at all. Only when
// nothing else is drawn between that background and the label.
bool Label::isHiddenByBackground() const
{
    if (typeid(*this) != typeid(Label) || textColor_.alpha < 1) return false;
    const View* parent = superview();
    if (!parent || !presentedBackgroundColor().isClear() || !gradientLayers().empty()) return false;
    if (parent->presentedBackgroundColor() != textColor_ || !parent->gradientLayers().empty()) return false;
    if (parent->borderWidth() > 0 && !parent->presentedBorderColor().isClear()) return false;
    const Rect area = frame();
    for (const View* sibling : subviewsInDrawingOrder(*parent)) {
        if (sibling == this) return true;
        if (!sibling->isHidden() && sibling->presentedAlpha() > 0.001 && sibling->frame().intersects(area))
            return false;
    }
    return false;
}

void Label::drawContent(GraphicsContext& context) const
{
    if (text_.empty() || isHiddenByBackground()) return;
    const Rect bounds = presentedBounds();
    QPainter& painter = QtGraphicsContext::painterOf(context);
    const QTransform device = painter.deviceTransform();
    const bool similarity = std::abs(device.m11() - device.m22()) < 1e-9 &&
                            std::abs(device.m12() + device.m21()) < 1e-9 && device.type() <= QTransform::TxRotate;
    // Rounded, so that the float noise of a rotation does not miss the backing store.
    const double scale = std::round(std::sqrt(std::abs(device.determinant())) * 4096) / 4096;
    const Rect extent = drawingExtent();
    const bool pays = typeid(*this) != typeid(Label) || font_.size() * scale > kGlyphCacheLimit;
    if (!pays || !similarity || scale <= 0 ||
        extent.width() * extent.height() * scale * scale > kMaxBackingStorePixels) {
        backingStore_.reset();
        drawText(context, bounds);
        return;
    }

    const bool upright = device.type() <= QTransform::TxScale && device.m11() > 0;
    BackingStore::Key key{displayGeneration(), bounds.width(), bounds.height(), scale, 0, 0, upright};
    QPoint pixel;
    if (upright) {
        const QPointF origin = device.map(QPointF(extent.x(), extent.y()));
        key.phaseX = phase(origin.x());
        key.phaseY = phase(origin.y());
        pixel = QPoint(static_cast<int>(std::lround(origin.x() - key.phaseX)),
                       static_cast<int>(std::lround(origin.y() - key.phaseY)));
    }
    if (!backingStore_) backingStore_ = std::make_unique<BackingStore>();
    BackingStore& store = *backingStore_;
    if (!(store.key == key)) {
        store.key = key;
        store.release();
        drawText(context, bounds);
        return;
    }
    if (!store.hasImage) {
        const int width = static_cast<int>(std::ceil(extent.width() * scale + key.phaseX)) + 1;
        const int height = static_cast<int>(std::ceil(extent.height() * scale + key.phaseY)) + 1;
        const auto bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
        if (BackingStore::bytesHeld() + bytes > kBackingStoreBudgetBytes) {
            drawText(context, bounds);
            return;
        }
        store.image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        BackingStore::bytesHeld() += static_cast<std::size_t>(store.image.sizeInBytes());
        store.image.fill(Qt::transparent);
        store.extent = extent;
        {
            QPainter imagePainter(&store.image);
            imagePainter.setRenderHints(painter.renderHints());
            imagePainter.setTransform(QTransform::fromTranslate(-extent.x(), -extent.y()) *
                                      QTransform::fromScale(scale, scale) *
                                      QTransform::fromTranslate(key.phaseX, key.phaseY));
            QtGraphicsContext imageContext(imagePainter);
            drawText(imageContext, bounds);
        }
        store.hasImage = true;
    }

    // The world transform that puts the image's pixels where they belong on the device
    // (the device may add a scale of its own, as a high-resolution window does).
    const QTransform world = painter.worldTransform();
    const QTransform deviceExtra = world.inverted() * device;
    painter.save();
    if (upright) {
        painter.setWorldTransform(QTransform::fromTranslate(pixel.x(), pixel.y()) * deviceExtra.inverted());
    } else {
        painter.setWorldTransform(QTransform::fromScale(1 / scale, 1 / scale) *
                                  QTransform::fromTranslate(store.extent.x(), store.extent.y()) * world);
    }
    painter.drawImage(QPointF(0, 0), store.image);
    painter.restore();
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
