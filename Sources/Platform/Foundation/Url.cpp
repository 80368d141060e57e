/*
 * Accepts text as a URL only if `QUrl` reads it strictly as absolute, then stores just that text.
 * The part accessors parse it again on demand, in the same mode that accepted it.
 */
#include "Platform/Foundation/Url.h"

#include <QUrl>

namespace platform {

namespace {
QUrl toQUrl(const std::string& text)
{
    return QUrl(QString::fromStdString(text), QUrl::StrictMode);
}
}  // namespace

std::optional<Url> Url::parse(std::string_view text)
{
    std::string copy(text);
    const QUrl url = toQUrl(copy);
    // A relative reference such as `a/b` is valid to `QUrl`, so validity alone does not suffice.
    if (!url.isValid() || url.scheme().isEmpty() || url.isRelative()) return std::nullopt;
    return Url(std::move(copy));
}

std::string Url::scheme() const
{
    return toQUrl(text_).scheme().toStdString();
}
std::string Url::host() const
{
    return toQUrl(text_).host().toStdString();
}
std::string Url::path() const
{
    return toQUrl(text_).path().toStdString();
}
std::string Url::query() const
{
    return toQUrl(text_).query().toStdString();
}

}  // namespace platform
