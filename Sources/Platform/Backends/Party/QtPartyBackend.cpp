#include "Platform/Backends/Party/QtPartyBackend.h"

#include <qrencode.h>

#include "Platform/Backends/Party/QtPartyServer.h"

namespace platform {

std::unique_ptr<PartyServer> QtPartyBackend::makeServer()
{
    return std::make_unique<QtPartyServer>(host_);
}

std::optional<QrCode> QtPartyBackend::encodeQrCode(const std::string& text)
{
    QRcode* encoded = QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M);
    if (!encoded) return std::nullopt;
    QrCode code;
    code.size = encoded->width;
    code.dark.reserve(static_cast<std::size_t>(encoded->width) * static_cast<std::size_t>(encoded->width));
    for (int index = 0; index < encoded->width * encoded->width; ++index) code.dark.push_back(encoded->data[index] & 1);
    QRcode_free(encoded);
    return code;
}

}  // namespace platform

void* zarvish_party_backend(const platform::ModuleHost* host)
{
    if (!host || !host->postToMain) return nullptr;
    static platform::QtPartyBackend backend(*host);
    return static_cast<platform::PartyBackend*>(&backend);
}
