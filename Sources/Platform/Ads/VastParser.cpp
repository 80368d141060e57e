#include "Platform/Ads/VastParser.h"

#include <QStringDecoder>
#include <QThreadPool>
#include <QXmlStreamReader>
#include <algorithm>
#include <memory>
#include <optional>

#include "Platform/Foundation/InFlightInput.h"
#include "Platform/Foundation/MainQueue.h"

namespace platform {

namespace {

// Thrown through the nested lambdas of `Reader` and caught in `parse`, so no level between has to
// pass an error code up.
struct Failure {
    int code;
    std::string description;
};

// Characters handed to the XML reader at a time. The reader is fed in steps so that no
// unfinished token grows past its limit unseen: Qt's reader checks an element's attributes
// for duplicates pairwise once the tag is complete, so a tag is bounded before that.
constexpr qsizetype kFeedCharacters = 1024;

std::string utf8(QStringView text)
{
    return text.toUtf8().toStdString();
}

// Qt's messages end in a full stop; ours go on with the line.
std::string reason(const QString& message)
{
    return utf8(message.endsWith(u'.') ? QStringView(message).chopped(1) : QStringView(message));
}

class Reader {
public:
    enum class Token { StartElement, EndElement, Text, EndOfDocument };

    explicit Reader(std::string_view xml)
    {
        QStringDecoder decoder(QStringConverter::Utf8);
        text_ = decoder(QByteArrayView(xml.data(), static_cast<qsizetype>(xml.size())));
        if (decoder.hasError()) throw Failure{vast_error::kXmlParsing, "the answer is not UTF-8 text"};
        xml_.setNamespaceProcessing(false);
    }

    VastDocument document()
    {
        if (!nextStartElement()) throw failure(vast_error::kXmlParsing, "the answer holds no XML element");
        if (name() != "VAST") throw failure(vast_error::kSchemaValidation, "the root element is not VAST");
        VastDocument document;
        document.version = attribute("version");
        if (document.version.empty()) throw failure(vast_error::kSchemaValidation, "the VAST element has no version");
        const char major = document.version.front();
        if (major < '2' || major > '4') {
            throw failure(vast_error::kVersionNotSupported, "VAST version " + document.version + " is not supported");
        }
        children([&](std::string_view name) {
            if (name == "Ad") {
                document.ads.push_back(ad());
            } else if (name == "Error") {
                addText(document.errors);
            } else {
                skipCurrentElement();
            }
        });
        // Anything after the root element is an XML error too.
        while (true) {
            const auto token = next();
            if (token == Token::EndOfDocument) break;
            if (token != Token::Text) {
                throw failure(vast_error::kXmlParsing, "the answer goes on after the VAST element");
            }
        }
        return document;
    }

private:
    [[nodiscard]] Failure failure(int code, std::string description) const
    {
        return {code, std::move(description) + " (line " + std::to_string(xml_.lineNumber()) + ")"};
    }

    [[nodiscard]] Failure refusal(const std::string& what) const
    {
        return failure(vast_error::kXmlParsing, "the answer is refused: " + what);
    }

    // Moves to the next element boundary, text or the end, feeding the reader as it needs;
    // throws at the first error or refusal. Comments and processing instructions are
    // skipped.
    Token next()
    {
        while (true) {
            const qsizetype start = unfinishedTokenStart();
            const auto token = xml_.readNext();
            if (token == QXmlStreamReader::Invalid) {
                if (xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError && fed_ < text_.size()) {
                    feed();
                    continue;
                }
                throw failure(vast_error::kXmlParsing,
                              "the answer is not well-formed XML: " + reason(xml_.errorString()));
            }
            tokenEnd_ = xml_.characterOffset();
            switch (token) {
                case QXmlStreamReader::StartDocument: {
                    const auto encoding = xml_.documentEncoding();
                    if (!encoding.isEmpty() && encoding.compare(u"UTF-8", Qt::CaseInsensitive) != 0) {
                        throw refusal("it declares the encoding " + utf8(encoding) + ", and only UTF-8 is read");
                    }
                    break;
                }
                case QXmlStreamReader::DTD:
                    throw refusal("document type declarations are not accepted");
                case QXmlStreamReader::EntityReference:
                    throw refusal("entities are not accepted");
                case QXmlStreamReader::StartElement:
                    if (tokenEnd_ - start > kTagLimit) throw tagTooLong();
                    if (++depth_ > VastParser::kMaximumDepth) {
                        throw refusal("elements are nested deeper than " + std::to_string(VastParser::kMaximumDepth));
                    }
                    if (xml_.attributes().size() > VastParser::kMaximumAttributes) {
                        throw refusal("an element has more than " + std::to_string(VastParser::kMaximumAttributes) +
                                      " attributes");
                    }
                    return Token::StartElement;
                case QXmlStreamReader::EndElement:
                    --depth_;
                    return Token::EndElement;
                case QXmlStreamReader::Characters:
                    if (xml_.text().size() > kTextLimit) throw textTooLong();
                    return Token::Text;
                case QXmlStreamReader::Comment:
                    if (xml_.text().size() > kTextLimit) throw textTooLong();
                    break;
                case QXmlStreamReader::EndDocument:
                    return Token::EndOfDocument;
                default:
                    break;
            }
        }
    }

    // Where the token the reader is in the middle of begins. The reader looks ahead: after
    // text it has taken the '<' that ended it, and at the start without an XML declaration
    // the first two characters; no token ends in a '<' of its own, so the first '<' from
    // two characters before the last token's end begins the next markup, and without one
    // the next token is text.
    [[nodiscard]] qsizetype unfinishedTokenStart() const
    {
        const qsizetype from = std::max<qsizetype>(0, tokenEnd_ - 2);
        const qsizetype at = QStringView(text_).sliced(from, fed_ - from).indexOf(u'<');
        return at >= 0 ? from + at : tokenEnd_;
    }

    // Hands the reader the next characters, once the token it is in has been checked
    // against its limit.
    void feed()
    {
        const qsizetype start = unfinishedTokenStart();
        const auto unfinished = QStringView(text_).sliced(start, fed_ - start);
        const bool textLike =
            !unfinished.startsWith(u'<') || unfinished.startsWith(u"<!--") || unfinished.startsWith(u"<![CDATA[");
        if (textLike && unfinished.size() > kTextLimit) throw textTooLong();
        if (!textLike && unfinished.size() > kTagLimit) throw tagTooLong();
        qsizetype size = std::min(kFeedCharacters, text_.size() - fed_);
        // A surrogate pair stays whole.
        if (fed_ + size < text_.size() && text_.at(fed_ + size - 1).isHighSurrogate()) ++size;
        xml_.addData(text_.sliced(fed_, size));
        fed_ += size;
    }

    [[nodiscard]] Failure tagTooLong() const
    {
        return refusal("a tag is longer than " + std::to_string(VastParser::kMaximumTagCharacters) + " characters");
    }

    [[nodiscard]] Failure textTooLong() const
    {
        return refusal("a text is longer than " + std::to_string(VastParser::kMaximumTextCharacters) + " characters");
    }

    // Moves to the first start element; false at the end of the document.
    bool nextStartElement()
    {
        while (true) {
            const auto token = next();
            if (token == Token::StartElement) return true;
            if (token == Token::EndOfDocument) return false;
        }
    }

    // Calls `visit` with the name of each child element of the current one; `visit`
    // must consume the child (read it or skip it).
    template <class F>
    void children(F&& visit)
    {
        while (true) {
            const auto token = next();
            if (token == Token::EndElement) return;
            if (token == Token::EndOfDocument) {
                throw failure(vast_error::kXmlParsing, "the document ends inside an element");
            }
            if (token == Token::StartElement) visit(name());
        }
    }

    // At a start element: its name as written.
    [[nodiscard]] std::string name() const { return utf8(xml_.qualifiedName()); }

    // At a start element: the text of the element and its descendants, up to its end.
    std::string elementText()
    {
        QString collected;
        const int depth = depth_;
        while (true) {
            const auto token = next();
            if (token == Token::Text) {
                collected += xml_.text();
                if (collected.size() > kTextLimit) throw textTooLong();
            }
            if (token == Token::EndElement && depth_ < depth) return utf8(collected);
            if (token == Token::EndOfDocument) {
                throw failure(vast_error::kXmlParsing, "the document ends inside an element");
            }
        }
    }

    // At a start element: moves past its end.
    void skipCurrentElement()
    {
        const int depth = depth_;
        while (true) {
            const auto token = next();
            if (token == Token::EndElement && depth_ < depth) return;
            if (token == Token::EndOfDocument) {
                throw failure(vast_error::kXmlParsing, "the document ends inside an element");
            }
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

    std::string attribute(const char* name) const
    {
        return trimmed(utf8(xml_.attributes().value(QLatin1StringView(name))));
    }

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

    std::string text() { return trimmed(elementText()); }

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
            if ((name == "InLine" || name == "Wrapper") && !body) {
                body = true;
                ad.isWrapper = name == "Wrapper";
                adBody(ad);
            } else {
                skipCurrentElement();
            }
        });
        if (!body) throw failure(vast_error::kSchemaValidation, "an Ad has neither InLine nor Wrapper");
        if (ad.isWrapper && ad.adTagUri.empty()) {
            throw failure(vast_error::kSchemaValidation, "a Wrapper has no VASTAdTagURI");
        }
        return ad;
    }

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
                skipCurrentElement();
            }
        });
    }

    void creatives(VastAd& ad)
    {
        children([&](std::string_view name) {
            if (name != "Creative") {
                skipCurrentElement();
                return;
            }
            const std::string creativeId = attribute("id");
            children([&](std::string_view kind) {
                if (kind == "CompanionAds" || kind == "NonLinearAds") {
                    const bool companion = kind == "CompanionAds";
                    children([&](std::string_view element) {
                        if (element == (companion ? "Companion" : "NonLinear")) {
                            auto resource = staticResource(companion ? VastStaticResource::Kind::Companion
                                                                     : VastStaticResource::Kind::NonLinear);
                            resource.creativeId = creativeId;
                            if (ad.isWrapper) {
                                ad.clickTrackers.insert(ad.clickTrackers.end(), resource.clickTrackers.begin(),
                                                        resource.clickTrackers.end());
                            } else if (!resource.uri.empty()) {
                                ad.resources.push_back(std::move(resource));
                            }
                        } else {
                            skipCurrentElement();
                        }
                    });
                } else {
                    skipCurrentElement();
                }
            });
        });
    }

    VastStaticResource staticResource(VastStaticResource::Kind kind)
    {
        VastStaticResource resource;
        resource.kind = kind;
        resource.width = intAttribute("width");
        resource.height = intAttribute("height");
        const bool companion = kind == VastStaticResource::Kind::Companion;
        children([&](std::string_view name) {
            if (name == "StaticResource") {
                resource.creativeType = attribute("creativeType");
                resource.uri = text();
            } else if (name == (companion ? "CompanionClickThrough" : "NonLinearClickThrough")) {
                resource.clickThrough = text();
            } else if (name == (companion ? "CompanionClickTracking" : "NonLinearClickTracking")) {
                addText(resource.clickTrackers);
            } else {
                skipCurrentElement();
            }
        });
        return resource;
    }

    void extensions(VastAd& ad)
    {
        children([&](std::string_view name) {
            if (name == "Extension" && attribute("type") == "call_to_action") {
                ad.callToAction = text();
            } else {
                skipCurrentElement();
            }
        });
    }

    static constexpr qsizetype kTagLimit = VastParser::kMaximumTagCharacters;
    static constexpr qsizetype kTextLimit = VastParser::kMaximumTextCharacters;

    QString text_;
    QXmlStreamReader xml_;
    qsizetype fed_ = 0;       // characters of text_ handed to the reader
    qsizetype tokenEnd_ = 0;  // where the last token the reader answered ends
    int depth_ = 0;
};

}  // namespace

VastParser::Result VastParser::parse(std::string_view xml)
{
    try {
        return Reader(xml).document();
    } catch (const Failure& failure) {
        return VastParseError{failure.code, failure.description};
    }
}

void VastParser::parseOffMainQueue(std::string xml, Completion completion)
{
    // Everything but the document and the result stays with the main thread: the worker
    // hands the job on before it lets go, so the completion and the unit in flight are
    // released on the main queue.
    struct Job {
        std::string xml;
        Completion completion;
        InFlightInput::Token inFlight;
        std::optional<Result> result;
    };
    auto job = std::make_shared<Job>(Job{std::move(xml), std::move(completion), InFlightInput::begin(), {}});
    QThreadPool::globalInstance()->start([job]() mutable {
        job->result = parse(job->xml);
        MainQueue::postToMain([job = std::move(job)] {
            const auto inFlight = std::move(job->inFlight);
            const auto completion = std::move(job->completion);
            completion(std::move(*job->result));
        });
    });
}

}  // namespace platform
