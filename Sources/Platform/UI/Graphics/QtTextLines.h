#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QTextOption>
#include <vector>

#include "Platform/UI/Graphics/Font.h"
#include "Platform/UI/Graphics/TextLines.h"

namespace platform {

// Each line is shaped again by the thread that draws it, from its own characters: a
// QTextLayout holds caches that it fills while drawing, and one drawn by two threads at
// once corrupts them; a QFont is made anew for each draw for the same reason.
struct TextLines::Data {
    struct Line {
        QString text;
        // The top-left corner of the line, from the origin of the text block.
        QPointF position;
        double width = 0;
        // What the line's glyphs cover, from the origin of the text block: a band of a
        // painting that it misses skips it.
        QRectF ink;
    };
    Font font;
    bool underline = false;
    QTextOption option;
    std::vector<Line> lines;
    // The glyph outlines of every line, from the origin of the text block; empty unless
    // asked for when the lines were made (text that is stroked).
    QPainterPath outline;
};

}  // namespace platform
