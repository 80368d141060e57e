#pragma once

#include "Platform/Foundation/PlatformModule.h"
#include "Platform/Party/PartyBackend.h"

namespace platform {

// The party module's backend: the server on Qt HttpServer and Qt WebSockets
// (QtPartyServer), QR codes from libqrencode.
class QtPartyBackend final : public PartyBackend {
public:
    explicit QtPartyBackend(const ModuleHost& host) : host_(host) {}

    std::unique_ptr<PartyServer> makeServer() override;
    std::optional<QrCode> encodeQrCode(const std::string& text) override;

private:
    const ModuleHost& host_;
};

}  // namespace platform

// The module's entry (PlatformModule).
extern "C" __attribute__((visibility("default"))) void* zarvish_party_backend(const platform::ModuleHost* host);
