#include <gtest/gtest.h>

#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

#include "Platform/Foundation/MailtoUrl.h"

using platform::mailtoUrl;
using platform::percentDecoded;

namespace {

// The fields of a mailto address as a mail program reads them (RFC 6068): the
// addresses before "?", then the header fields, each percent-decoded.
struct Fields {
    std::string to;
    std::string subject;
    std::string body;
};

Fields read(const std::string& url)
{
    EXPECT_EQ(url.rfind("mailto:", 0), 0u);
    Fields fields;
    const auto question = url.find('?');
    fields.to = percentDecoded(url.substr(7, question == std::string::npos ? std::string::npos : question - 7));
    if (question == std::string::npos) return fields;
    std::string rest = url.substr(question + 1);
    std::size_t start = 0;
    // Splitting comes before decoding, so an ampersand escaped as %26 inside a value is not taken
    // for a separator. The last pair has none after it and ends the loop.
    while (start <= rest.size()) {
        const auto amp = rest.find('&', start);
        const std::string pair = rest.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        const auto equals = pair.find('=');
        const std::string name = pair.substr(0, equals);
        const std::string value = percentDecoded(pair.substr(equals + 1));
        if (name == "subject") fields.subject = value;
        if (name == "body") fields.body = value;
        if (amp == std::string::npos) break;
        start = amp + 1;
    }
    return fields;
}

TEST(MailtoUrlTests, SubjectAndMultiLineBodyArriveIntact)
{
    struct Case {
        const char* subject;
        const char* body;
        const char* bodyAsSent;  // line breaks as CRLF
    };
    // The bodies hold each kind of line break: a lone LF and a lone CR both become CRLF, and an
    // existing CRLF is not doubled. The literal %20 must come back as three characters, so the
    // percent sign itself has to be escaped.
    const Case cases[] = {
        {"Request support on Zarvish", "\n---\nApp Name: Zarvish\nVersion: 1.0.0",
         "\r\n---\r\nApp Name: Zarvish\r\nVersion: 1.0.0"},
        {"a&b=c?d#e%f+g h", "line & more=1\r\nnext%20not an escape", "line & more=1\r\nnext%20not an escape"},
        {"Zärvîsh ✓ ½", "Grüße\rend", "Grüße\r\nend"},
    };
    for (const auto& one : cases) {
        const std::string url = mailtoUrl({"support@zarvish.example"}, one.subject, one.body);
        // Only the field separators stand as they are.
        EXPECT_EQ(std::count(url.begin(), url.end(), '?'), 1) << url;
        // One ampersand joins subject and body, and each has one equals sign; those within the
        // texts must be escaped or the counts rise.
        EXPECT_EQ(std::count(url.begin(), url.end(), '&'), 1) << url;
        EXPECT_EQ(std::count(url.begin(), url.end(), '='), 2) << url;
        // A bare # would start a fragment, and some readers turn a bare + into a space.
        EXPECT_EQ(url.find_first_of("# +\n\r"), std::string::npos) << url;
        const Fields fields = read(url);
        EXPECT_EQ(fields.to, "support@zarvish.example");
        EXPECT_EQ(fields.subject, one.subject);
        EXPECT_EQ(fields.body, one.bodyAsSent);
        // Qt, as a desktop's handler would, reads the same fields back.
        const QUrlQuery query(QUrl(QString::fromStdString(url), QUrl::StrictMode));
        EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded).toStdString(), one.subject);
        EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded).toStdString(), one.bodyAsSent);
    }
}

TEST(MailtoUrlTests, RecipientsAreCommaSeparatedAndEmptyFieldsAreLeftOut)
{
    EXPECT_EQ(mailtoUrl({}, "", ""), "mailto:");
    EXPECT_EQ(mailtoUrl({"a@x.example", "", "b+c@x.example"}, "", ""), "mailto:a@x.example,b%2Bc@x.example");
    EXPECT_EQ(mailtoUrl({"a@x.example"}, "", "hi"), "mailto:a@x.example?body=hi");
}

TEST(MailtoUrlTests, OnlyMailAddressesBecomeRecipients)
{
    for (const char* good : {"support@zarvish.example", "first.last+tag@sub.example.org", "o'hara@example.org",
                             "ülrich@bücher.example", "help@localhost"}) {
        EXPECT_TRUE(platform::isMailAddress(good)) << good;
    }
    // Each would add a header field or a recipient, or is not one address at all.
    const std::string hostile[] = {
        "",
        "zarvish.example",
        "a@b@x.example",
        "a@x.example,evil@y.example",
        "a@x.example;evil@y.example",
        "a@x.example?bcc=evil@y.example",
        "a@x.example&bcc=evil@y.example",
        "a@x.example\r\nBcc: evil@y.example",
        "a@x.example%0D%0ABcc:evil@y.example",
        "a b@x.example",
        " a@x.example",
        "a@x.example\t",
        std::string("a@x.example\0evil", 17),
        "a@x\x7f.example",
        "a@x\xC2\x85.example",
        "\"a,b\"@x.example",
        "<a@x.example>",
        "Support <a@x.example>",
        "a(note)@x.example",
        "a@[127.0.0.1]",
        ".a@x.example",
        "a..b@x.example",
        "a@x..example",
        "a@x.example.",
        "a@",
        "@x.example",
    };
    for (const auto& address : hostile) {
        EXPECT_FALSE(platform::isMailAddress(address)) << address;
        EXPECT_EQ(mailtoUrl({address, "help@zarvish.example"}, "", ""), "mailto:help@zarvish.example") << address;
    }
}

TEST(MailtoUrlTests, HeaderFieldsCarryNoLineBreakAndTheBodyNoStrayControlCharacter)
{
    const struct {
        std::string subject;
        std::string subjectAsSent;
    } subjects[] = {
        {"Zarvish\r\nBcc: evil@y.example", "Zarvish Bcc: evil@y.example"},
        {"Zar\nvish\r", "Zar vish "},
        {std::string("Zar\0\x1b[31mvish", 13), "Zar [31mvish"},
        {"Zar\xC2\x85vish\x7f", "Zar vish "},
        {"Zärvîsh ✓", "Zärvîsh ✓"},
    };
    for (const auto& one : subjects) {
        EXPECT_EQ(platform::headerFieldText(one.subject), one.subjectAsSent);
        const std::string url = mailtoUrl({"help@zarvish.example"}, one.subject, "");
        const QUrlQuery query(QUrl(QString::fromStdString(url), QUrl::StrictMode));
        const auto items = query.queryItems();
        ASSERT_EQ(items.size(), 1) << url;
        EXPECT_EQ(items[0].first, "subject");
        EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded).toStdString(), one.subjectAsSent) << url;
    }
    EXPECT_EQ(read(mailtoUrl({}, "", std::string("a\0b\tc\x1b\nd\xC2\x9B", 11))).body, "ab\tc\r\nd");
}

}  // namespace
