#include <gtest/gtest.h>
#include <QGuiApplication>

#include "Platform/Backends/Network/QtHttpBackend.h"
#include "Platform/Backends/Party/QtPartyBackend.h"
#include "Platform/Backends/Speech/EspeakSpeechBackend.h"
#include "Platform/Foundation/Contract.h"
#include "Platform/Foundation/PlatformModule.h"

// Every test runs with a Qt application object on the off-screen platform, so that
// fonts, images and painting work without a display. The tests link the backends that
// the application loads as modules, and provide them in-process: one engine per process.
// A broken contract stops the test whatever the build type.
int main(int argc, char** argv)
{
    platform::Contract::setFailure(platform::Contract::Failure::Stop);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const auto& host = platform::PlatformModule::host();
    platform::PlatformModule::provide("speech", zarvish_speech_backend(&host));
    platform::PlatformModule::provide("network", zarvish_network_backend(&host));
    platform::PlatformModule::provide("party", zarvish_party_backend(&host));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
