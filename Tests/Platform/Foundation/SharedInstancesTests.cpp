/*
 * Checks when shared instances are built and in which order they are dropped. The helper types
 * write their names to one list from their destructors, so a test can read the order of
 * destruction afterwards. The fixture resets the instances around each test, because they outlive
 * a single test otherwise.
 */
#include "Platform/Foundation/SharedInstances.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using platform::SharedInstances;

namespace {

std::vector<std::string> released;

struct Client {
    ~Client() { released.push_back("client"); }
    int fetches = 0;
};

// Built on top of the client: it must go first.
struct Manager {
    // The client is fetched while the manager is still being constructed, so it is complete first
    // and counts as the older of the two.
    Manager() : client(SharedInstances::get<Client>([] { return std::make_shared<Client>(); })) {}
    ~Manager()
    {
        // Writes through the reference during destruction, which is valid only while the client
        // still exists.
        ++client.fetches;  // still alive
        released.push_back("manager");
    }
    Client& client;
};

struct Interface {
    virtual ~Interface() = default;
    [[nodiscard]] virtual std::string name() const = 0;
};
struct Real : Interface {
    [[nodiscard]] std::string name() const override { return "real"; }
};
struct Fake : Interface {
    [[nodiscard]] std::string name() const override { return "fake"; }
};

// The factory runs only when no instance is stored, so a replacement put in earlier is returned
// and no Real is built.
Interface& sharedInterface()
{
    return SharedInstances::get<Interface>([] { return std::make_shared<Real>(); });
}

class SharedInstancesTests : public testing::Test {
protected:
    void SetUp() override
    {
        // The reset may itself destroy instances and add their names, so the list is cleared after
        // it.
        SharedInstances::resetForTesting();
        released.clear();
    }
    void TearDown() override { SharedInstances::resetForTesting(); }
};

}  // namespace

TEST_F(SharedInstancesTests, AnInstanceIsBuiltOnceAndAResetDropsEverythingNewestFirst)
{
    Manager& manager = SharedInstances::get<Manager>([] { return std::make_shared<Manager>(); });
    EXPECT_EQ(&SharedInstances::get<Manager>([] { return std::make_shared<Manager>(); }), &manager);
    // This look-up does not build anything: it gives the stored instance, or null as after the
    // reset below.
    EXPECT_EQ(SharedInstances::existing<Client>(), &manager.client);

    SharedInstances::resetForTesting();
    EXPECT_EQ(released, (std::vector<std::string>{"manager", "client"}));
    EXPECT_EQ(SharedInstances::existing<Manager>(), nullptr);
    EXPECT_EQ(SharedInstances::existing<Client>(), nullptr);
}

TEST_F(SharedInstancesTests, ATestPutsAnotherImplementationInPlaceOfTheInterface)
{
    EXPECT_EQ(sharedInterface().name(), "real");
    SharedInstances::replaceForTesting<Interface>(std::make_shared<Fake>());
    EXPECT_EQ(sharedInterface().name(), "fake");
    SharedInstances::release<Interface>();
    EXPECT_EQ(SharedInstances::existing<Interface>(), nullptr);
    EXPECT_EQ(sharedInterface().name(), "real") << "built again on the next use";
}

TEST_F(SharedInstancesTests, AHolderByPointerKeepsTheDroppedInstanceAndANewOneIsBuiltAfterAReset)
{
    // Access by pointer and by reference lead to the same stored instance.
    const std::shared_ptr<Client> held = SharedInstances::getShared<Client>([] { return std::make_shared<Client>(); });
    EXPECT_EQ(held.get(), &SharedInstances::get<Client>([] { return std::make_shared<Client>(); }));

    SharedInstances::resetForTesting();
    EXPECT_TRUE(released.empty()) << "the holder keeps it alive";
    const auto fresh = SharedInstances::getShared<Client>([] { return std::make_shared<Client>(); });
    // The old object is still held, so its address cannot be reused and different pointers prove a
    // new instance.
    EXPECT_NE(fresh, held);
}
