#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/VirtualMainQueue.h"

// Installs a fresh virtual main queue for each test and uninstalls it afterwards.
class MainQueueFixture : public testing::Test {
protected:
    void SetUp() override { platform::MainQueue::install(queue); }
    void TearDown() override { platform::MainQueue::install(nullptr); }

    std::shared_ptr<platform::VirtualMainQueue> queue = std::make_shared<platform::VirtualMainQueue>();
};
