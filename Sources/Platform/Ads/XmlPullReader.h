#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// A small, strict pull reader for the XML that ad servers send (UTF-8, elements,
// attributes, text, CDATA sections, comments and processing instructions). It refuses what
// such documents never need and hostile ones use: document type declarations (and so any
// entity but the five predefined ones and character references), and nesting deeper than
// `kMaximumDepth`. Element and attribute names are compared as written (prefixes kept).
// Pure; works on the caller's buffer, which must outlive the reader.
class XmlPullReader {
public:
    enum class Token { StartElement, EndElement, Text, EndOfDocument, Error };

    static constexpr int kMaximumDepth = 64;

    explicit XmlPullReader(std::string_view xml) : xml_(xml) {}

    // Moves to the next token. Text between elements is reported as it stands (entity
    // and character references decoded, CDATA included); comments and processing
    // instructions are skipped. After an error every call answers Error.
    Token next();

    // The element's name (StartElement, EndElement).
    [[nodiscard]] std::string_view name() const { return name_; }
    // The attribute's decoded value; empty when absent (StartElement).
    [[nodiscard]] std::string attribute(std::string_view name) const;
    // The text of a Text token.
    [[nodiscard]] const std::string& text() const { return text_; }

    // At a StartElement: the text of the element and its descendants, up to its end.
    [[nodiscard]] std::string readElementText();
    // At a StartElement: moves past the element's end.
    void skipCurrentElement();

    [[nodiscard]] bool hasError() const { return !error_.empty(); }
    [[nodiscard]] const std::string& errorString() const { return error_; }
    [[nodiscard]] int depth() const { return static_cast<int>(open_.size()); }
    // The line of the current position, from 1.
    [[nodiscard]] int lineNumber() const;

private:
    Token fail(std::string what);
    static bool decodeText(std::string_view raw, std::string& into);
    Token startTag();
    Token endTag();

    std::string_view xml_;
    std::size_t at_ = 0;
    bool sawRoot_ = false;
    bool pendingEnd_ = false;  // a self-closing tag's end comes as its own token
    std::string_view name_;
    std::vector<std::pair<std::string_view, std::string_view>> attributes_;  // raw values
    std::vector<std::string_view> open_;
    std::string text_;
    std::string error_;
};

}  // namespace platform
