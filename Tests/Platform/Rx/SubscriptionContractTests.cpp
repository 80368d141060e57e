#include <gtest/gtest.h>

#include "Platform/Foundation/Console.h"
#include "Platform/Rx/PublishRelay.h"
#include "Support/ReleaseContracts.h"

TEST(SubscriptionContractTests, ASubscriptionWithoutAHandlerIsRefused)
{
    platform::PublishRelay<int> relay;
    EXPECT_DEATH((void)relay.asObservable().subscribe({}), "a subscription has a handler for its values");

    ReleaseContracts release;
    platform::ConsoleCapture console;
    const auto subscription = relay.asObservable().subscribe({});
    relay.accept(1);
    EXPECT_EQ(console.lines().size(), 1u);
}
