#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QMediaDevices>

#include "Platform/Backends/Speech/QtAudioSession.h"

TEST(QtAudioSessionTests, ActivatesOnlyWithAnAudioOutputDevice)
{
    platform::QtAudioSession session;
    EXPECT_EQ(session.setCategoryPlayback(), std::nullopt);

    const auto error = session.setActive(true);
    if (QMediaDevices::audioOutputs().isEmpty()) {
        EXPECT_EQ(error, std::optional<std::string>("no audio output device"));
        EXPECT_FALSE(session.isActive());
    } else {
        EXPECT_EQ(error, std::nullopt);
        EXPECT_TRUE(session.isActive());
    }
    EXPECT_EQ(session.setActive(false), std::nullopt);
    EXPECT_FALSE(session.isActive());
}
