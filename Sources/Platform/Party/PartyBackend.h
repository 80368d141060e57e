#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Party/PartyServer.h"

namespace platform {

// A QR code as a square of modules, row by row, without its quiet zone.
struct QrCode {
    int size = 0;
    std::vector<bool> dark;

    [[nodiscard]] bool isDark(int x, int y) const { return dark[static_cast<std::size_t>(y * size + x)]; }
};

// The party server's stack (Qt HttpServer and WebSockets) and the QR encoder (libqrencode),
// built as the module "party" (PlatformModule) so that their libraries are loaded when
// phones are first let in, not at start. Main thread only.
class PartyBackend {
public:
    virtual ~PartyBackend() = default;

    [[nodiscard]] virtual std::unique_ptr<PartyServer> makeServer() = 0;
    // `text` as a QR code (medium error correction); nothing when it does not fit one.
    [[nodiscard]] virtual std::optional<QrCode> encodeQrCode(const std::string& text) = 0;

    // The loaded module's backend; null (after one console line) when it cannot be loaded.
    [[nodiscard]] static PartyBackend* shared();

    static constexpr const char* kModuleName = "party";
};

}  // namespace platform
