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

#include "Platform/Foundation/Contract.h"
#include "Platform/UI/Core/FrameClock.h"
#include "Platform/UI/Core/Renderer.h"
#include "Platform/UI/Graphics/Bitmap.h"
#include "Platform/UI/Graphics/PaintPhase.h"
#include "Platform/UI/Graphics/QtGeometry.h"
#include "Platform/UI/Graphics/QtTextLines.h"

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
    // The shown lines, for drawing on any thread.
    TextLines lines;
    // What the glyphs of the shown lines cover, from the origin of the text block (the
    // drawing layout only).
    QRectF ink;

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
    ++textGeneration_;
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
    ++textGeneration_;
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
    // Drawn from other threads, the layout must be there already; one is made at once so
    // that the frame goes on, and the contract stops the tests.
    ZARVISH_EXPECTS(!PaintPhase::isPainting(), "a label's text is laid out while a frame is prepared");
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
    if (&slot == &drawLayout_) {
        auto lines = std::make_shared<TextLines::Data>();
        lines->font = font_;
        lines->underline = underlined_;
        lines->option = option;
        lines->option.setWrapMode(QTextOption::NoWrap);
        // A subclass may outline the text (drawLabelText with a stroke).
        const bool outlined = typeid(*this) != typeid(Label);
        auto addLine = [&](const QTextLayout& owner, const QTextLine& line) {
            const QList<QGlyphRun> runs = line.glyphRuns();
            QRectF ink;
            for (const QGlyphRun& run : runs) ink = ink.united(run.boundingRect());
            layout->ink = layout->ink.united(ink);
            lines->lines.push_back(
                {owner.text().mid(line.textStart(), line.textLength()), line.position(), line.width(), ink});
            if (!outlined) return;
            for (const QGlyphRun& run : runs) {
                const QRawFont raw = run.rawFont();
                const auto glyphs = run.glyphIndexes();
                const auto positions = run.positions();
                for (qsizetype index = 0; index < glyphs.size(); ++index) {
                    lines->outline.addPath(raw.pathForGlyph(glyphs[index]).translated(positions[index]));
                }
            }
        };
        for (int index = 0; index < layout->bodyLines; ++index) addLine(*layout->body, layout->body->lineAt(index));
        if (layout->truncatedLine) addLine(*layout->truncatedLine, layout->truncatedLine->lineAt(0));
        layout->lines = TextLines(std::move(lines));
    }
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
    const TextLayout& layout = layoutFor(bounds.width(), bounds.height(), drawLayout_);
    if (typeid(*this) == typeid(Label)) {
        // The glyphs' own outlines, and a little for anti-aliasing and hinting at any scale.
        constexpr double kInkMargin = 2;
        const double originY = bounds.y() + (bounds.height() - layout.size.height) / 2;
        const QRectF ink = layout.ink.translated(bounds.x(), originY)
                               .adjusted(-kInkMargin, -kInkMargin, kInkMargin, kInkMargin)
                               .united(toQRectF(bounds));
        return toRect(ink);
    }
    // A subclass may stroke the text's outline.
    const double textHeight = layout.size.height;
    const double margin = font_.size() / 2;
    const double top = std::min(bounds.minY(), bounds.midY() - textHeight / 2) - margin;
    const double bottom = std::max(bounds.maxY(), bounds.midY() + textHeight / 2) + margin;
    return {bounds.x() - margin, top, bounds.width() + 2 * margin, bottom - top};
}

// Text costs far more to draw than to copy: at large sizes Qt draws every glyph from its
// outline, and outlined titles are stroked path by path. So the label keeps what it drew
// in an image at device resolution, made while a frame is prepared, and copies that while
// the same pixels are wanted. The key holds everything that changes them: the display
// generation (every setter of the label or a subclass calls setNeedsDisplay), the bounds'
// size, the device scale and, for an unrotated label, the fraction of a device pixel where
// it lands, so that the copy is drawn on whole pixels, without resampling. A rotated label
// (a tilted card) is drawn from an upright image at its scale, with smooth resampling.
//
// While only the scale or the position changes (the label moves or grows in an
// animation), the image made before is drawn resampled, and one is made again for a key
// seen on two frames running once nothing moves (no frame clock subscriber). Without an image of the same text,
// plain text of a size that Qt draws from its glyph cache waits for a key seen on two
// frames running (drawn directly meanwhile), so that an animation of it does not pay for an
// image per frame; text drawn from outlines or by a subclass gets its image at once, so that
// large text is never drawn from outlines while it moves. Images are made only where they pay:
// large text or text drawn by a subclass, within a budget shared by every label; small
// plain text is drawn from the glyph cache as fast as an image would be copied.
//
// A plain label's image is made in white and tinted in its text colour, so that a new
// colour costs a tint instead of drawing the text again; its key counts only the changes
// that move its pixels (`textGeneration_`). Large text hidden by its background (a card
// waiting in a stack) is made ready while nothing moves, so that it shows without being
// drawn from outlines when it comes to the top.
struct Label::BackingStore {
    BackingStore() = default;
    BackingStore(const BackingStore&) = delete;
    BackingStore& operator=(const BackingStore&) = delete;
    ~BackingStore() { release(); }

    void release()
    {
        bytesHeld() -= source.byteCount();
        if (image.data() != source.data()) bytesHeld() -= image.byteCount();
        source = Bitmap();
        image = Bitmap();
    }
    // Tints the white source in `color` for drawing.
    void tint(const Color& color)
    {
        if (image.data() != source.data()) bytesHeld() -= image.byteCount();
        image = source.tinted(color);
        imageColor = color;
        if (image.data() != source.data()) bytesHeld() += image.byteCount();
    }
    // What every label's backing store holds together; changed only while frames are prepared.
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
        // Whether an image made for `other` shows the same text, maybe at another scale or place.
        [[nodiscard]] bool showsSameTextAs(const Key& other) const
        {
            return generation == other.generation && width == other.width && height == other.height;
        }
    };
    // The key of the last frame prepared.
    Key key;
    // The text as drawn (a plain label's in white), the key it was made for, and the
    // image that is drawn: the source, or a plain label's source tinted in `imageColor`.
    Bitmap source;
    Key imageKey;
    Bitmap image;
    Color imageColor;
    Rect extent;
};

// How a label is drawn at one device transform.
struct Label::BackingStorePlan {
    bool pays = false;
    // Text that Qt would draw from outlines.
    bool large = false;
    BackingStore::Key key;
    // Where the image's top-left pixel lands for an upright key, in device pixels.
    int pixelX = 0;
    int pixelY = 0;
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

Label::BackingStorePlan Label::backingStorePlan(const AffineTransform& device) const
{
    BackingStorePlan plan;
    const Rect bounds = presentedBounds();
    const bool similarity = std::abs(device.a - device.d) < 1e-9 && std::abs(device.b + device.c) < 1e-9;
    // Rounded, so that the float noise of a rotation does not miss the backing store.
    const double scale = std::round(std::sqrt(std::abs(device.a * device.d - device.b * device.c)) * 4096) / 4096;
    const Rect extent = drawingExtent();
    plan.large = font_.size() * scale > kGlyphCacheLimit;
    plan.pays = (typeid(*this) != typeid(Label) || plan.large) && similarity && scale > 0 &&
                extent.width() * extent.height() * scale * scale <= kMaxBackingStorePixels;
    if (!plan.pays) return plan;
    const bool upright = std::abs(device.b) < 1e-12 && std::abs(device.c) < 1e-12 && device.a > 0;
    const std::uint64_t generation = typeid(*this) == typeid(Label) ? textGeneration_ : displayGeneration();
    plan.key = {generation, bounds.width(), bounds.height(), scale, 0, 0, upright};
    if (upright) {
        const Point origin = device.apply({extent.x(), extent.y()});
        plan.key.phaseX = phase(origin.x);
        plan.key.phaseY = phase(origin.y);
        plan.pixelX = static_cast<int>(std::lround(origin.x - plan.key.phaseX));
        plan.pixelY = static_cast<int>(std::lround(origin.y - plan.key.phaseY));
    }
    return plan;
}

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

void Label::prepareContent(GraphicsContext& context) const
{
    if (text_.empty()) return;
    const Rect bounds = presentedBounds();
    layoutFor(bounds.width(), bounds.height(), drawLayout_);
    const bool plain = typeid(*this) == typeid(Label);
    const BackingStorePlan plan = backingStorePlan(context.deviceTransform());
    const bool hidden = isHiddenByBackground();
    if (!plan.pays || (hidden && (!plan.large || FrameClock::main().hasSubscribers()))) {
        if (!plan.pays) backingStore_.reset();
        return;
    }
    if (!backingStore_) backingStore_ = std::make_unique<BackingStore>();
    BackingStore& store = *backingStore_;
    const bool seenBefore = store.key == plan.key;
    store.key = plan.key;
    // While anything moves, an image of the same text is drawn resampled: making it again
    // (drawing large text from outlines) waits for a frame at rest.
    const bool moving = FrameClock::main().hasSubscribers();
    const bool usable =
        !store.source.isEmpty() &&
        (store.imageKey == plan.key || (store.imageKey.showsSameTextAs(plan.key) && (!seenBefore || moving)));
    if (!usable) {
        // Moving text keeps the image it has (drawn resampled) until its key holds still;
        // small plain text waits for a key seen twice.
        if (!seenBefore && !plan.large && plain) {
            store.release();
            return;
        }
        const Rect extent = drawingExtent();
        const double scale = plan.key.scale;
        const int width = static_cast<int>(std::ceil(extent.width() * scale + plan.key.phaseX)) + 1;
        const int height = static_cast<int>(std::ceil(extent.height() * scale + plan.key.phaseY)) + 1;
        const auto bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
        store.release();
        if (BackingStore::bytesHeld() + bytes > kBackingStoreBudgetBytes) return;
        const AffineTransform toPixels =
            AffineTransform::translation(-extent.x(), -extent.y())
                .concatenating(AffineTransform::scale(scale, scale))
                .concatenating(AffineTransform::translation(plan.key.phaseX, plan.key.phaseY));
        // Text drawn from outlines costs most where the glyphs are: several lines of it are
        // drawn in bands of the image at once, each drawing the lines it shows.
        const int lines = drawLayout_->bodyLines + (drawLayout_->truncatedLine ? 1 : 0);
        const int bands = plan.large ? std::min(lines, Renderer::mostBands()) : 1;
        store.source = Bitmap::draw(
            width, height, toPixels,
            [&](GraphicsContext& image) {
                if (plain) {
                    drawLabelText(image, bounds, Color::white());
                } else {
                    drawText(image, bounds);
                }
            },
            bands);
        BackingStore::bytesHeld() += store.source.byteCount();
        store.image = store.source;
        store.imageColor = Color::white();
        store.imageKey = plan.key;
        store.extent = extent;
        if (!plain) return;
    }
    if (plain && !hidden && (store.image.isEmpty() || store.imageColor != textColor_)) store.tint(textColor_);
}

void Label::drawContent(GraphicsContext& context) const
{
    if (text_.empty()) return;
    // Drawn outside a frame (into an image of its own), the label prepares as it goes.
    if (!PaintPhase::isPainting()) prepareContent(context);
    if (isHiddenByBackground()) return;
    const Rect bounds = presentedBounds();
    const BackingStorePlan plan = backingStorePlan(context.deviceTransform());
    const BackingStore* store = plan.pays ? backingStore_.get() : nullptr;
    const bool tinted = store && (typeid(*this) != typeid(Label) || store->imageColor == textColor_);
    if (!store || store->image.isEmpty() || !tinted || !store->imageKey.showsSameTextAs(plan.key)) {
        drawText(context, bounds);
        return;
    }
    if (store->imageKey == plan.key && plan.key.upright) {
        context.drawBitmapOnDevicePixels(store->image, plan.pixelX, plan.pixelY);
        return;
    }
    // The image's pixel (0, 0) starts at its phase, one pixel being 1 / scale points.
    const BackingStore::Key& made = store->imageKey;
    context.drawBitmap(store->image,
                       {store->extent.x() - made.phaseX / made.scale, store->extent.y() - made.phaseY / made.scale,
                        store->image.width() / made.scale, store->image.height() / made.scale});
}

const void* Label::textImageIdentity() const
{
    return backingStore_ ? backingStore_->source.data() : nullptr;
}

void Label::drawText(GraphicsContext& context, const Rect& rect) const
{
    drawLabelText(context, rect, textColor_);
}

void Label::drawLabelText(GraphicsContext& context, const Rect& rect, const Color& color, TextDrawingMode mode,
                          double lineWidth) const
{
    if (text_.empty() || color.isClear()) return;
    const TextLayout& layout = layoutFor(rect.width(), rect.height(), drawLayout_);
    context.save();
    context.setFillColor(color);
    context.setStrokeColor(color);
    context.setLineWidth(lineWidth);
    context.setLineJoin(LineJoin::Round);
    context.setLineCap(LineCap::Round);
    context.setTextDrawingMode(mode);
    context.showTextLines(layout.lines, {rect.x(), rect.y() + (rect.height() - layout.size.height) / 2});
    context.restore();
}

}  // namespace platform
