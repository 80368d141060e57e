/*
 * Turns the text of a VAST answer into a `VastDocument` in one forward pass, without building a
 * tree. `document` checks the root, then descends through `ad`, `adBody`, `creatives` and
 * `staticResource`, which all run on the loop in `children` and share one `XmlPullReader`. Each
 * handler has to leave the reader at the end of the element it was given, or the enclosing loop
 * takes the wrong end tag for its own. Failures are thrown as `Failure` from any depth and become
 * a `VastParseError` in `parse`, so a half-filled document is never returned.
 */
#include "Platform/Ads/VastParser.h"

#include "Platform/Ads/XmlPullReader.h"

namespace platform {

namespace {

// Thrown through the nested lambdas of `Reader` and caught in `parse`, so no level between has to
// pass an error code up.
struct Failure {
    int code;
    std::string description;
};

// Good for one document: the reader only moves forward, so `document` can be called once per
// instance.
class Reader {
public:
    explicit Reader(std::string_view xml) : reader_(xml) {}

    VastDocument document()
    {
        if (!nextStartElement()) throw failure(vast_error::kXmlParsing, "the answer holds no XML element");
        if (reader_.name() != "VAST") throw failure(vast_error::kSchemaValidation, "the root element is not VAST");
        VastDocument document;
        document.version = attribute("version");
        if (document.version.empty()) throw failure(vast_error::kSchemaValidation, "the VAST element has no version");
        // Only the first character decides, so "4.2" passes as '4' and "10" is refused as '1'. The
        // check for an empty version above makes `front` valid.
        const char major = document.version.front();
        if (major < '2' || major > '4') {
            throw failure(vast_error::kVersionNotSupported, "VAST version " + document.version + " is not supported");
        }
        // A self-closing root gives its end element straight away, so the visitor never runs and
        // `ads` stays empty, which counts as success.
        children([&](std::string_view name) {
            if (name == "Ad") {
                document.ads.push_back(ad());
            } else if (name == "Error") {
                addText(document.errors);
            } else {
                reader_.skipCurrentElement();
            }
        });
        // Anything after the root element is an XML error too.
        while (true) {
            // Reading on to the end is what brings out a second root or stray text; the reader
            // drops blanks, comments and processing instructions here by itself.
            const auto token = reader_.next();
            if (token == XmlPullReader::Token::EndOfDocument) break;
            checkXml();
            if (token != XmlPullReader::Token::Text) {
                throw failure(vast_error::kXmlParsing, "the answer goes on after the VAST element");
            }
        }
        return document;
    }

private:
    // The line is the reader's position at the moment of the throw. For a schema failure that is
    // after the last token read, so an `Ad` without a body is reported at its end.
    [[nodiscard]] Failure failure(int code, std::string description) const
    {
        return {code, std::move(description) + " (line " + std::to_string(reader_.lineNumber()) + ")"};
    }

    // The reader reports errors by state and does not throw, so this has to run before a token or
    // text is used. `skipCurrentElement` needs no check of its own: the error stays set, and the
    // next round of `children` meets it.
    void checkXml() const
    {
        if (reader_.hasError()) {
            throw failure(vast_error::kXmlParsing, "the answer is not well-formed XML: " + reader_.errorString());
        }
    }

    // Moves to the first start element; false at the end of the document.
    bool nextStartElement()
    {
        while (true) {
            const auto token = reader_.next();
            checkXml();
            if (token == XmlPullReader::Token::StartElement) return true;
            if (token == XmlPullReader::Token::EndOfDocument) return false;
        }
    }

    // Calls `visit` with the name of each child element of the current one; `visit`
    // must consume the child (read it or skip it).
    template <class F>
    void children(F&& visit)
    {
        // The end element seen here belongs to the current element only because `visit` consumed
        // each child's end. A visitor that returned early would stop this loop at the child's end,
        // one level too soon.
        while (true) {
            const auto token = reader_.next();
            checkXml();
            if (token == XmlPullReader::Token::EndElement) return;
            if (token == XmlPullReader::Token::EndOfDocument) {
                throw failure(vast_error::kXmlParsing, "the document ends inside an element");
            }
            // The name is a view into the input, so it stays valid after the visitor moves the
            // reader on. Text between children is dropped.
            if (token == XmlPullReader::Token::StartElement) visit(reader_.name());
        }
    }

    static std::string trimmed(std::string value)
    {
        const auto isBlank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        while (!value.empty() && isBlank(static_cast<unsigned char>(value.back()))) value.pop_back();
        std::size_t first = 0;
        while (first < value.size() && isBlank(static_cast<unsigned char>(value[first]))) ++first;
        return value.substr(first);
    }

    std::string attribute(const char* name) const { return trimmed(reader_.attribute(name)); }

    // Gives 0 for anything but plain digits, so "100%", "-5" and a missing attribute all read as
    // 0. "320" builds up as 3, 32, 320.
    int intAttribute(const char* name) const
    {
        const auto text = attribute(name);
        // Six digits at most keep the value at or below 999999, well inside an `int`.
        if (text.empty() || text.size() > 6) return 0;
        int value = 0;
        for (const char c : text) {
            if (c < '0' || c > '9') return 0;
            value = value * 10 + (c - '0');
        }
        return value;
    }

    // `readElementText` hands back what it had collected when it met an error, so the check has to
    // come before the text is used.
    std::string text()
    {
        auto value = reader_.readElementText();
        checkXml();
        return trimmed(std::move(value));
    }

    // Blank elements add nothing, so the lists hold no empty addresses.
    void addText(std::vector<std::string>& list)
    {
        auto value = text();
        if (!value.empty()) list.push_back(std::move(value));
    }

    VastAd ad()
    {
        VastAd ad;
        ad.id = attribute("id");
        bool body = false;
        children([&](std::string_view name) {
            // The first InLine or Wrapper wins; a later one in the same Ad is skipped like an
            // unknown element.
            if ((name == "InLine" || name == "Wrapper") && !body) {
                body = true;
                // Set before `adBody`, because `creatives` chooses by it what to keep.
                ad.isWrapper = name == "Wrapper";
                adBody(ad);
            } else {
                reader_.skipCurrentElement();
            }
        });
        if (!body) throw failure(vast_error::kSchemaValidation, "an Ad has neither InLine nor Wrapper");
        // Can be checked only here, as the address may stand anywhere in the Wrapper. A blank one
        // counts as missing because `text` trims it.
        if (ad.isWrapper && ad.adTagUri.empty()) {
            throw failure(vast_error::kSchemaValidation, "a Wrapper has no VASTAdTagURI");
        }
        return ad;
    }

    // Serves InLine and Wrapper alike. When a single-valued element is repeated the last one
    // stays, while impressions and errors pile up.
    void adBody(VastAd& ad)
    {
        children([&](std::string_view name) {
            if (name == "AdTitle") {
                ad.title = text();
            } else if (name == "Description") {
                ad.description = text();
            } else if (name == "Impression") {
                addText(ad.impressions);
            } else if (name == "Error") {
                addText(ad.errors);
            } else if (name == "VASTAdTagURI") {
                ad.adTagUri = text();
            } else if (name == "Creatives") {
                creatives(ad);
            } else if (name == "Extensions") {
                extensions(ad);
            } else {
                reader_.skipCurrentElement();
            }
        });
    }

    void creatives(VastAd& ad)
    {
        children([&](std::string_view name) {
            if (name != "Creative") {
                reader_.skipCurrentElement();
                return;
            }
            // Copied now, since the start tags of the children replace the reader's attributes.
            const std::string creativeId = attribute("id");
            children([&](std::string_view kind) {
                if (kind == "CompanionAds" || kind == "NonLinearAds") {
                    const bool companion = kind == "CompanionAds";
                    children([&](std::string_view element) {
                        if (element == (companion ? "Companion" : "NonLinear")) {
                            auto resource = staticResource(companion ? VastStaticResource::Kind::Companion
                                                                     : VastStaticResource::Kind::NonLinear);
                            resource.creativeId = creativeId;
                            // A wrapper keeps just the click trackers; its images and
                            // click-throughs are dropped. In an InLine ad a resource without a
                            // static address is dropped whole, trackers included.
                            if (ad.isWrapper) {
                                ad.clickTrackers.insert(ad.clickTrackers.end(), resource.clickTrackers.begin(),
                                                        resource.clickTrackers.end());
                            } else if (!resource.uri.empty()) {
                                ad.resources.push_back(std::move(resource));
                            }
                        } else {
                            reader_.skipCurrentElement();
                        }
                    });
                } else {
                    reader_.skipCurrentElement();
                }
            });
        });
    }

    // The caller fills in `creativeId`. The kind also picks the element names, so a
    // `NonLinearClickThrough` inside a Companion is skipped.
    VastStaticResource staticResource(VastStaticResource::Kind kind)
    {
        VastStaticResource resource;
        resource.kind = kind;
        resource.width = intAttribute("width");
        resource.height = intAttribute("height");
        const bool companion = kind == VastStaticResource::Kind::Companion;
        children([&](std::string_view name) {
            if (name == "StaticResource") {
                // Read before `text`, which moves the reader and may replace the attributes if the
                // element has children.
                resource.creativeType = attribute("creativeType");
                resource.uri = text();
            } else if (name == (companion ? "CompanionClickThrough" : "NonLinearClickThrough")) {
                resource.clickThrough = text();
            } else if (name == (companion ? "CompanionClickTracking" : "NonLinearClickTracking")) {
                addText(resource.clickTrackers);
            } else {
                reader_.skipCurrentElement();
            }
        });
        return resource;
    }

    void extensions(VastAd& ad)
    {
        children([&](std::string_view name) {
            // The type is compared exactly, case included. `text` gathers nested elements too, so
            // the wording may sit in a child element.
            if (name == "Extension" && attribute("type") == "call_to_action") {
                ad.callToAction = text();
            } else {
                reader_.skipCurrentElement();
            }
        });
    }

    XmlPullReader reader_;
};

}  // namespace

// The returned document owns its strings, so `xml` may go once this returns. Only `Failure`
// becomes a result; other exceptions, such as a failed allocation, pass through.
std::variant<VastDocument, VastParseError> VastParser::parse(std::string_view xml)
{
    try {
        return Reader(xml).document();
    } catch (const Failure& failure) {
        return VastParseError{failure.code, failure.description};
    }
}

}  // namespace platform
