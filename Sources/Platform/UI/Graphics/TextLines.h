#pragma once

#include <memory>

namespace platform {

// Text laid out in lines, ready to draw (`GraphicsContext::showTextLines`): what each line
// shows and where it starts, in one font. Made on the main thread by the layout that
// measured it, then immutable, so that several threads may draw it at once. Empty: nothing
// to draw.
class TextLines {
public:
    TextLines() = default;

    [[nodiscard]] bool isEmpty() const { return !data_; }

    // The lines, for the Qt side (QtTextLines.h).
    struct Data;
    explicit TextLines(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
    [[nodiscard]] const Data* data() const { return data_.get(); }

private:
    std::shared_ptr<const Data> data_;
};

}  // namespace platform
