#include "Platform/Ads/VastParser.h"

#include <QXmlStreamReader>

namespace platform {

namespace {

struct Failure {
    int code;
    std::string description;
};

class Reader {
public:
    explicit Reader(std::string_view xml)
        : xml_(QByteArray::fromRawData(xml.data(), static_cast<qsizetype>(xml.size()))), reader_(xml_)
    {
    }

    VastDocument document()
    {
        if (!nextStartElement()) throw failure(vast_error::kXmlParsing, "the answer holds no XML element");
        if (reader_.name() != u"VAST") throw failure(vast_error::kSchemaValidation, "the root element is not VAST");
        VastDocument document;
        document.version = attribute("version");
        if (document.version.empty()) throw failure(vast_error::kSchemaValidation, "the VAST element has no version");
        const char major = document.version.front();
        if (major < '2' || major > '4') {
            throw failure(vast_error::kVersionNotSupported, "VAST version " + document.version + " is not supported");
        }
        children([&](QStringView name) {
            if (name == u"Ad") {
                document.ads.push_back(ad());
            } else if (name == u"Error") {
                addText(document.errors);
            } else {
                reader_.skipCurrentElement();
            }
        });
        // Anything after the root element (or a torn document) is an XML error too.
        while (!reader_.atEnd()) {
            reader_.readNext();
            if (reader_.tokenType() == QXmlStreamReader::DTD) refuseDtd();
        }
        checkXml();
        return document;
    }

private:
    [[nodiscard]] Failure failure(int code, std::string description) const
    {
        return {code, std::move(description) + " (line " + std::to_string(reader_.lineNumber()) + ")"};
    }

    [[noreturn]] void refuseDtd() const
    {
        throw failure(vast_error::kXmlParsing, "document type declarations are not accepted");
    }

    void checkXml() const
    {
        if (reader_.hasError()) {
            throw failure(vast_error::kXmlParsing,
                          "the answer is not well-formed XML: " + reader_.errorString().toStdString());
        }
    }

    // Moves to the next start element at this level; false at the end of the document.
    bool nextStartElement()
    {
        while (!reader_.atEnd()) {
            const auto token = reader_.readNext();
            if (token == QXmlStreamReader::DTD) refuseDtd();
            if (token == QXmlStreamReader::EntityReference) {
                throw failure(vast_error::kXmlParsing, "undeclared entity references are not accepted");
            }
            if (token == QXmlStreamReader::StartElement) return true;
        }
        checkXml();
        return false;
    }

    // Calls `visit` with the name of each child element of the current one; `visit`
    // must consume the child (read it or skip it).
    template <class F>
    void children(F&& visit)
    {
        while (!reader_.atEnd()) {
            const auto token = reader_.readNext();
            if (token == QXmlStreamReader::EndElement) return;
            if (token == QXmlStreamReader::DTD) refuseDtd();
            if (token == QXmlStreamReader::StartElement) visit(reader_.name());
        }
        checkXml();
        throw failure(vast_error::kXmlParsing, "the document ends inside an element");
    }

    std::string attribute(const char* name) const
    {
        return reader_.attributes().value(QLatin1String(name)).toString().trimmed().toStdString();
    }

    int intAttribute(const char* name) const
    {
        bool ok = false;
        const int value = reader_.attributes().value(QLatin1String(name)).toInt(&ok);
        return ok && value > 0 ? value : 0;
    }

    std::string text()
    {
        const QString value = reader_.readElementText(QXmlStreamReader::SkipChildElements);
        checkXml();
        return value.trimmed().toStdString();
    }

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
        children([&](QStringView name) {
            if ((name == u"InLine" || name == u"Wrapper") && !body) {
                body = true;
                ad.isWrapper = name == u"Wrapper";
                adBody(ad);
            } else {
                reader_.skipCurrentElement();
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
        children([&](QStringView name) {
            if (name == u"AdTitle") {
                ad.title = text();
            } else if (name == u"Description") {
                ad.description = text();
            } else if (name == u"Impression") {
                addText(ad.impressions);
            } else if (name == u"Error") {
                addText(ad.errors);
            } else if (name == u"VASTAdTagURI") {
                ad.adTagUri = text();
            } else if (name == u"Creatives") {
                creatives(ad);
            } else if (name == u"Extensions") {
                extensions(ad);
            } else {
                reader_.skipCurrentElement();
            }
        });
    }

    void creatives(VastAd& ad)
    {
        children([&](QStringView name) {
            if (name != u"Creative") {
                reader_.skipCurrentElement();
                return;
            }
            const std::string creativeId = attribute("id");
            children([&](QStringView kind) {
                if (kind == u"CompanionAds" || kind == u"NonLinearAds") {
                    const bool companion = kind == u"CompanionAds";
                    children([&](QStringView element) {
                        if (element == (companion ? u"Companion" : u"NonLinear")) {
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
                            reader_.skipCurrentElement();
                        }
                    });
                } else {
                    reader_.skipCurrentElement();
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
        children([&](QStringView name) {
            if (name == u"StaticResource") {
                resource.creativeType = attribute("creativeType");
                resource.uri = text();
            } else if (name == (companion ? u"CompanionClickThrough" : u"NonLinearClickThrough")) {
                resource.clickThrough = text();
            } else if (name == (companion ? u"CompanionClickTracking" : u"NonLinearClickTracking")) {
                addText(resource.clickTrackers);
            } else {
                reader_.skipCurrentElement();
            }
        });
        return resource;
    }

    void extensions(VastAd& ad)
    {
        children([&](QStringView name) {
            if (name == u"Extension" && attribute("type") == "call_to_action") {
                ad.callToAction = text();
            } else {
                reader_.skipCurrentElement();
            }
        });
    }

    QByteArray xml_;
    QXmlStreamReader reader_;
};

}  // namespace

std::variant<VastDocument, VastParseError> VastParser::parse(std::string_view xml)
{
    try {
        return Reader(xml).document();
    } catch (const Failure& failure) {
        return VastParseError{failure.code, failure.description};
    }
}

}  // namespace platform
