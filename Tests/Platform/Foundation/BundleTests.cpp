#include <gtest/gtest.h>

#include <QCoreApplication>

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Support/TemporaryDirectory.h"

using platform::Bundle;

TEST(BundleTests, FindsResourcesByNameAndTypeAndNothingOutsideTheBundle)
{
    TemporaryDirectory folder;
    folder.write("bundle/zarvish_pack.json", "[]");
    folder.write("bundle/Images/icon_back_left.svg", "<svg/>");
    folder.write("bundle/Images/photo.png", "png");
    folder.write("secret.json", "{}");
    const Bundle bundle(folder / "bundle");

    EXPECT_EQ(bundle.path("zarvish_pack", "json"), folder / "bundle/zarvish_pack.json");
    EXPECT_EQ(bundle.path("missing", "json"), std::nullopt);
    EXPECT_EQ(bundle.path("../secret", "json"), std::nullopt);
    EXPECT_EQ(bundle.path("..", ""), std::nullopt);
    EXPECT_EQ(bundle.contents("zarvish_pack", "json"), "[]");
    EXPECT_EQ(bundle.contents("../secret", "json"), std::nullopt);
    EXPECT_EQ(bundle.imagePath("icon_back_left"), folder / "bundle/Images/icon_back_left.svg");
    EXPECT_EQ(bundle.imagePath("photo"), folder / "bundle/Images/photo.png");
    EXPECT_EQ(bundle.imagePath(""), std::nullopt);
}

TEST(BundleTests, InfoLookUpsAnswerNothingForMissingOrMistypedKeys)
{
    TemporaryDirectory folder;
    folder.write("Info.json", R"({"CFBundleName":"Zarvish","CFBundleShortVersionString":2,"flag":true})");
    const Bundle bundle(folder.path());

    EXPECT_EQ(bundle.infoString("CFBundleName"), "Zarvish");
    EXPECT_EQ(bundle.infoString("CFBundleShortVersionString"), std::nullopt);
    EXPECT_EQ(bundle.infoInteger("CFBundleShortVersionString"), 2);
    EXPECT_EQ(bundle.infoBoolean("flag"), true);
    EXPECT_EQ(bundle.infoString("CFBundleDisplayName"), std::nullopt);
}

TEST(BundleTests, TheApplicationsNamesComeFromTheInformationDictionary)
{
    TemporaryDirectory folder;
    folder.write("named/Info.json", R"({"CFBundleDisplayName":"Party Cards","CFBundleName":"Cards","CFBundleExecutable":"cards"})");
    folder.write("short/Info.json", R"({"CFBundleName":"Cards","CFBundleExecutable":"../escape"})");
    const Bundle named(folder / "named");
    EXPECT_EQ(named.displayName(), "Party Cards");
    EXPECT_EQ(named.executableName(), "cards");

    const Bundle shortNamed(folder / "short");
    EXPECT_EQ(shortNamed.displayName(), "Cards");
    EXPECT_EQ(shortNamed.executableName(), QCoreApplication::applicationName().toStdString())
        << "a name that is not a plain file name is not used";

    const Bundle empty(folder / "none");
    EXPECT_EQ(empty.displayName(), empty.executableName());
}

TEST(BundleTests, DeploymentSettingsLayerTheBundleTheUserFileAndTheCommandLine)
{
    TemporaryDirectory folder;
    folder.write("bundle/Info.json", R"({"URLScheme":"zarvish","SupportEmail":"help@example.org","Port":80})");
    folder.write("config/settings.json", R"({"SupportEmail":"team@example.org"})");
    platform::AppPaths::setConfigDirectory(folder / "config");

    platform::DeploymentSettings::load(Bundle(folder / "bundle"), {{"URLScheme", "zv"}});

    EXPECT_EQ(platform::DeploymentSettings::string("URLScheme"), "zv");
    EXPECT_EQ(platform::DeploymentSettings::string("SupportEmail"), "team@example.org");
    EXPECT_EQ(platform::DeploymentSettings::string("Port"), "80");
    EXPECT_EQ(platform::DeploymentSettings::string("Missing"), std::nullopt);
    EXPECT_EQ(platform::DeploymentSettings::parseAssignment("a=b=c"), (std::pair<std::string, std::string>{"a", "b=c"}));
    EXPECT_EQ(platform::DeploymentSettings::parseAssignment("=x"), std::nullopt);

    platform::AppPaths::setConfigDirectory({});
    platform::DeploymentSettings::load(Bundle(folder / "bundle"));
}
