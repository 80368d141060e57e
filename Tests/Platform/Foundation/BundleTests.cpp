/*
 * Writes small bundles into temporary folders and checks how resources, Info.json values and
 * layered settings are looked up, including names and links that lead outside, files over the size
 * limit and JSON nested too deeply. A resource or value that is missing or refused comes back as
 * an empty optional. The bundles belong to their tests, but the configuration directory and the
 * loaded settings are shared by the whole process, so a test that changes them sets the directory
 * back and loads again before it ends.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Support/TemporaryDirectory.h"

using platform::Bundle;

TEST(BundleTests, FindsResourcesByNameAndTypeAndNothingOutsideTheBundle)
{
    TemporaryDirectory folder;
    folder.write("bundle/zarvish_pack.json", "[]");
    folder.write("bundle/Images/icon_back_left.svg", "<svg/>");
    folder.write("bundle/Images/photo.png", "png");
    // The file exists right beside the bundle, so the empty results for "../secret" show a refusal
    // and not merely a missing file.
    folder.write("secret.json", "{}");
    const Bundle bundle(folder / "bundle");

    EXPECT_EQ(bundle.path("zarvish_pack", "json"), folder / "bundle/zarvish_pack.json");
    EXPECT_EQ(bundle.path("missing", "json"), std::nullopt);
    EXPECT_EQ(bundle.path("../secret", "json"), std::nullopt);
    EXPECT_EQ(bundle.path("..", ""), std::nullopt);
    EXPECT_EQ(bundle.contents("zarvish_pack", "json", 1024), "[]");
    EXPECT_EQ(bundle.contents("../secret", "json", 1024), std::nullopt);
    // Images are looked up by name alone in the Images folder; the extension, here svg or png, is
    // found by the look-up.
    EXPECT_EQ(bundle.imagePath("icon_back_left"), folder / "bundle/Images/icon_back_left.svg");
    EXPECT_EQ(bundle.imagePath("photo"), folder / "bundle/Images/photo.png");
    EXPECT_EQ(bundle.imagePath(""), std::nullopt);
}

TEST(BundleTests, InfoLookUpsAnswerNothingForMissingOrMistypedKeys)
{
    TemporaryDirectory folder;
    // The version is a number on purpose: the string look-up does not convert it and answers
    // nothing, while the integer look-up gives 2.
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
    folder.write("named/Info.json",
                 R"({"CFBundleDisplayName":"Party Cards","CFBundleName":"Cards","CFBundleExecutable":"cards"})");
    // Without a display name the bundle name is used. The executable name holds a path separator,
    // so the running application's name takes its place.
    folder.write("short/Info.json", R"({"CFBundleName":"Cards","CFBundleExecutable":"../escape"})");
    const Bundle named(folder / "named");
    EXPECT_EQ(named.displayName(), "Party Cards");
    EXPECT_EQ(named.executableName(), "cards");

    const Bundle shortNamed(folder / "short");
    EXPECT_EQ(shortNamed.displayName(), "Cards");
    EXPECT_EQ(shortNamed.executableName(), QCoreApplication::applicationName().toStdString())
        << "a name that is not a plain file name is not used";

    // The folder does not exist, yet a bundle can be made for it; with no names to read, the
    // display name falls back to the executable name.
    const Bundle empty(folder / "none");
    EXPECT_EQ(empty.displayName(), empty.executableName());
}

TEST(BundleTests, DeploymentSettingsLayerTheBundleTheUserFileAndTheCommandLine)
{
    TemporaryDirectory folder;
    // Each key ends in a different layer: the command line replaces URLScheme, the user file
    // replaces SupportEmail, and Port stays as the bundle has it, with the number 80 read as the
    // string "80".
    folder.write("bundle/Info.json", R"({"URLScheme":"zarvish","SupportEmail":"help@example.org","Port":80})");
    folder.write("config/settings.json", R"({"SupportEmail":"team@example.org"})");
    // Has to come before the load, which reads settings.json from this directory.
    platform::AppPaths::setConfigDirectory(folder / "config");

    platform::DeploymentSettings::load(Bundle(folder / "bundle"), {{"URLScheme", "zv"}});

    EXPECT_EQ(platform::DeploymentSettings::string("URLScheme"), "zv");
    EXPECT_EQ(platform::DeploymentSettings::string("SupportEmail"), "team@example.org");
    EXPECT_EQ(platform::DeploymentSettings::string("Port"), "80");
    EXPECT_EQ(platform::DeploymentSettings::string("Missing"), std::nullopt);
    // Only the first equals sign separates, so a value may contain more of them. An empty name is
    // refused.
    EXPECT_EQ(platform::DeploymentSettings::parseAssignment("a=b=c"),
              (std::pair<std::string, std::string>{"a", "b=c"}));
    EXPECT_EQ(platform::DeploymentSettings::parseAssignment("=x"), std::nullopt);

    // Takes away the user file and the command line value, so that later tests in this process do
    // not see them.
    platform::AppPaths::setConfigDirectory({});
    platform::DeploymentSettings::load(Bundle(folder / "bundle"));
}

// A resource that is a link is followed only while it stays inside the bundle; files that
// are too large or are not files are not read, and say why.
TEST(BundleTests, LinksOutOfTheBundleAreNeverFollowedAndLimitsHold)
{
    TemporaryDirectory folder;
    folder.write("bundle/Images/inside.svg", "<svg/>");
    folder.write("bundle/cards.json", "[\"a\"]");
    folder.write("secret.json", "[\"secret\"]");
    std::filesystem::create_symlink(folder / "secret.json", folder / "bundle/leak.json");
    std::filesystem::create_symlink(folder / "secret.json", folder / "bundle/Images/leak.svg");
    // A relative target is resolved from the link's own folder, so this one stays inside the
    // bundle and may be read.
    std::filesystem::create_symlink("cards.json", folder / "bundle/alias.json");
    // This device never reaches an end, so reading until the end of the file would not finish.
    std::filesystem::create_symlink("/dev/zero", folder / "bundle/zero.json");
    std::filesystem::create_symlink(folder / "bundle", folder / "linked");
    const Bundle bundle(folder / "bundle");

    EXPECT_EQ(bundle.path("leak", "json"), std::nullopt);
    EXPECT_EQ(bundle.contents("leak", "json", 1024), std::nullopt);
    EXPECT_EQ(bundle.imagePath("leak"), std::nullopt);
    EXPECT_EQ(bundle.contents("alias", "json", 1024), "[\"a\"]");
    EXPECT_EQ(bundle.contents("zero", "json", 1024), std::nullopt);
    // The bundle folder itself may be reached through a link: what counts is whether a file lies
    // inside the folder the link leads to.
    EXPECT_EQ(Bundle(folder / "linked").contents("cards", "json", 1024), "[\"a\"]");

    std::string problem;
    // The file holds the five bytes ["a"], so a limit of 4 refuses it and a limit of 5 lets it
    // through: the limit itself is allowed.
    EXPECT_EQ(bundle.contents("cards", "json", 4, &problem), std::nullopt);
    EXPECT_EQ(problem, "it is larger than 4 bytes");
    EXPECT_EQ(bundle.contents("cards", "json", 5, &problem), "[\"a\"]");
    // Success clears the text left by the failed call before it, so a caller can reuse one string.
    EXPECT_EQ(problem, "");
}

// A settings file or an information dictionary that nests without end is ignored with a
// line, and its neighbours' values stay.
TEST(BundleTests, NestedSettingsAndInformationAreIgnoredWithoutCrashing)
{
    // With 100,000 arrays inside each other, code that recurses once per level could run out of
    // stack.
    const std::string nested = "{\"deep\":" + std::string(100'000, '[') + std::string(100'000, ']') + "}";
    TemporaryDirectory folder;
    folder.write("bundle/Info.json", nested);
    folder.write("good/Info.json", R"({"URLScheme":"zarvish","Deep":[[{"a":1}]]})");
    folder.write("config/settings.json", nested);
    platform::AppPaths::setConfigDirectory(folder / "config");
    // Capturing starts before the bundle is made and the settings are loaded, so that the
    // complaints of both are caught.
    platform::ConsoleCapture console;

    const Bundle bundle(folder / "bundle");
    EXPECT_TRUE(bundle.infoDictionary().empty());
    platform::DeploymentSettings::load(Bundle(folder / "good"));
    EXPECT_EQ(platform::DeploymentSettings::string("URLScheme"), "zarvish");
    // A few levels are within the limit, and a value that is not a string is returned as compact
    // JSON text.
    EXPECT_EQ(platform::DeploymentSettings::string("Deep"), R"([[{"a":1}]])");
    // One line for the bundle's dictionary and one for the settings file; the good dictionary adds
    // none.
    ASSERT_EQ(console.lines().size(), 2u);
    EXPECT_NE(console.lines()[0].find("nested deeper than 64 levels"), std::string::npos) << console.lines()[0];
    EXPECT_NE(console.lines()[1].find("nested deeper than 64 levels"), std::string::npos) << console.lines()[1];

    platform::AppPaths::setConfigDirectory({});
    platform::DeploymentSettings::load(Bundle(folder / "good"));
}
