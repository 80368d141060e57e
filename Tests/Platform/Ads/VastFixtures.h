#pragma once

#include <filesystem>
#include <string>

#include "Platform/Foundation/FileSystem.h"
#include "Support/LocalHttpServer.h"

// The VAST 4 documents and creatives of Tests/Fixtures/Vast, with their placeholders
// ({SERVER}, {NEXT}, {HOP}) filled in for a loopback server.
namespace vast_fixtures {

inline std::string read(const std::string& name)
{
    return platform::readFile(std::filesystem::path(ZARVISH_TEST_FIXTURES_DIR) / "Vast" / name, 1 << 20).value_or("");
}

inline std::string replaced(std::string text, const std::string& placeholder, const std::string& value)
{
    for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
    return text;
}

inline std::string document(const std::string& name, const std::string& server, const std::string& next = {},
                            int hop = 0)
{
    return replaced(replaced(replaced(read(name), "{SERVER}", server), "{NEXT}", next), "{HOP}", std::to_string(hop));
}

inline testsupport::LocalHttpServer::Response answer(std::string body, std::string type = "application/xml")
{
    testsupport::LocalHttpServer::Response response;
    response.headers.emplace_back("Content-Type", std::move(type));
    response.body = std::move(body);
    return response;
}

// A valid InLine document padded with comment lines to at least `bytes` bytes.
inline std::string padded(const std::string& document, std::size_t bytes)
{
    const auto close = document.rfind("</VAST>");
    std::string padding;
    while (document.size() + padding.size() < bytes) padding += "<!--" + std::string(1000, 'x') + "-->\n";
    return document.substr(0, close) + padding + document.substr(close);
}

}  // namespace vast_fixtures
