#include <gtest/gtest.h>

#include <QProcess>

#include "Support/AutomationProcess.h"
#include "Support/TemporaryDirectory.h"

namespace {
struct CheckRun {
    int exitCode;
    std::string output;
};

CheckRun runCheck(const std::filesystem::path& folder)
{
    // The tool prints its problems to standard output, which is read once the process has ended or
    // 30 seconds have gone by. Text on the error stream is not part of the result.
    const auto tool = AutomationProcess::builtExecutable("zarvish-content-check");
    QProcess process;
    process.start(QString::fromStdString(tool.string()), {QString::fromStdString(folder.string())});
    process.waitForFinished(30000);
    return {process.exitCode(), process.readAllStandardOutput().toStdString()};
}

bool contains(const std::string& text, const std::string& part)
{
    // A part of a line is enough, so an expected text may stop before the explanation the tool
    // puts in brackets at the end.
    return text.find(part) != std::string::npos;
}
}  // namespace

TEST(ContentCheckTests, NamesEachProblemWithFileAndPosition)
{
    TemporaryDirectory folder;
    folder.write("Images/thumb_a.svg", "<svg/>");
    // Both packs use the id "a", which is reported at the second one. The empty icon_hot_content
    // of the first is accepted, while "badge_gone" in the second names no image.
    folder.write("zarvish_pack.json", R"([
        {"id":"a","name":"A","data":["cards_a","cards_missing"],"thumb":"thumb_a","icon_hot_content":""},
        {"id":"a","name":"B","data":["cards_b"],"thumb":"thumb_b","icon_hot_content":"badge_gone"}])");
    // The card of two spaces is empty once trimmed, and the last card repeats the first, so the
    // error at $[3] points back to $[0].
    folder.write("cards_a.json", R"(["has a plan", "  ", "I once won", "has a plan"])");
    // "TV" has two capitals and is reported; the second card has nothing wrong with it.
    folder.write("cards_b.json", R"(["TV addict", "knows a song"])");
    // Without icon_hot_content the file as a whole fails to decode. The error therefore stands at
    // position 1, with the pack's place inside the message.
    folder.write("tessarin_pack.json", R"([{"id":"q","name":"Q","data":[],"thumb":"thumb_a"}])");
    folder.write("data_onboarding.json", R"([
        {"title":"Hello","thumb":"thumb_a","stroke_text":"Big","isCell2":false},
        {"title":"","thumb":"picture_gone","stroke_text":"Bigger","isCell2":true}])");

    const auto run = runCheck(folder.path());

    EXPECT_EQ(run.exitCode, 1);
    for (const char* line : {
             "zarvish_pack.json:$[0].data[1]: error: unknown card file \"cards_missing\"",
             "cards_a.json:$[1]: error: empty card",
             "cards_a.json:$[2]: error: starts with a word that reads wrong lowercased: \"I\"",
             "cards_a.json:$[3]: error: duplicate card, first at cards_a.json:$[0]",
             "zarvish_pack.json:$[1].id: error: id \"a\" used twice",
             "zarvish_pack.json:$[1].thumb: error: missing image \"thumb_b\"",
             "zarvish_pack.json:$[1].icon_hot_content: error: missing image \"badge_gone\"",
             "cards_b.json:$[0]: error: starts with a word that reads wrong lowercased: \"TV\"",
             "tessarin_pack.json:1: error: $[0]: missing required member \"icon_hot_content\"",
             "data_onboarding.json:$: error: 2 pages: the onboarding shows three",
             "data_onboarding.json:$[1].thumb: error: missing image \"picture_gone\"",
             "data_onboarding.json:$[1].title: error: empty title",
         }) {
        EXPECT_TRUE(contains(run.output, line)) << line << "\n--- output:\n" << run.output;
    }
}

TEST(ContentCheckTests, TheShippedContentPasses)
{
    const auto run = runCheck(ZARVISH_RESOURCES_DIR);
    // Warnings do not change the exit code, so shipped content may have some and still pass.
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST(ContentCheckTests, NamesAMissingOrMalformedOnboardingFile)
{
    struct Case {
        const char* name;
        const char* contents;  // nothing: no file
        const char* line;
    };
    // The folders hold no pack files either, which alone gives exit code 1. It is the expected
    // line that tells whether the onboarding file was judged rightly.
    const Case cases[] = {
        {"missing", nullptr, "data_onboarding.json:1: error: missing: the first run would show no onboarding pages"},
        {"a page without isCell2", R"([{"title":"t","thumb":"thumb_a","stroke_text":"s"}])",
         "data_onboarding.json:1: error: $[0]: missing required member \"isCell2\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory folder;
        if (c.contents) folder.write("data_onboarding.json", c.contents);
        const auto run = runCheck(folder.path());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(contains(run.output, c.line)) << "--- output:\n" << run.output;
    }
}

TEST(ContentCheckTests, NamesTheSettingsListsProblems)
{
    TemporaryDirectory folder;
    folder.write("Images/icon_a.svg", "<svg/>");
    // Each row has one fault: the first an identifier that is not a store item's, the second a
    // picture that is not there.
    folder.write("our_app.json", R"([{"id": "../1", "name": "A", "thumb": "icon_a"},
                                     {"id": "2", "name": "B", "thumb": "no_such_picture"}])");
    // The raw string needs its own delimiter, since the link's closing bracket and quote would end
    // a plain one.
    folder.write("abouts.json", R"json([{"id": "a", "name": "A", "icon": "icon_a", "link": "javascript:alert(1)"},
                                        {"id": "b", "name": "B", "icon": "icon_a", "link": "https://x.example/p"}])json");
    auto run = runCheck(folder.path());
    EXPECT_EQ(run.exitCode, 1);
    for (const char* line : {"our_app.json:$[0].id: error: not a store item identifier",
                             "our_app.json:$[1].thumb: error: missing image \"no_such_picture\"",
                             "abouts.json:$[0].link: error: not an http or https address: the row opens nothing"}) {
        EXPECT_TRUE(contains(run.output, line)) << line << "\n--- output:\n" << run.output;
    }
    // The second row is in order, so nothing may be reported at its position, even with a faulty
    // row before it.
    EXPECT_FALSE(contains(run.output, "abouts.json:$[1]")) << run.output;

    // Replaces the earlier file. One row with a missing member makes the whole list fail, so the
    // error moves from a row to position 1.
    folder.write("abouts.json", R"([{"id": "a"}])");
    run = runCheck(folder.path());
    EXPECT_TRUE(contains(run.output, "abouts.json:1: error: $[0]: missing required member \"name\"")) << run.output;
}

// Sizes the game reads slowly are warned about, sizes it refuses are errors, and card
// files that lead out of the resources are named as such.
TEST(ContentCheckTests, WarnsAboveTheSoftSizeAndFailsAboveTheHardOne)
{
    // Adds whole cards until the text has at least `atLeast` bytes, then closes the list with one
    // more, so the result is always somewhat larger. The running number keeps cards apart within a
    // file and the prefix between files; otherwise they would be reported as duplicates.
    const auto cards = [](std::size_t atLeast, const std::string& prefix) {
        std::string text = "[";
        for (int index = 0; text.size() < atLeast; ++index) {
            text += "\"" + prefix + " card number " + std::to_string(index) + " is here\",";
        }
        return text + "\"" + prefix + " last\"]";
    };
    TemporaryDirectory folder;
    TemporaryDirectory outside;
    folder.write("Images/thumb_a.svg", "<svg/>");
    folder.write("zarvish_pack.json",
                 R"([{"id":"a","name":"A","data":["big","huge","leak"],"thumb":"thumb_a","icon_hot_content":""}])");
    // 300 * 1024 is 307200 bytes, above the soft limit of 262144 and below the hard one of
    // 1048576. The next file starts from one byte above the hard limit.
    folder.write("big.json", cards(300 * 1024, "big"));
    folder.write("huge.json", cards(1024 * 1024 + 1, "huge"));
    // The link lies inside the folder but its target does not, so the name exists and is still
    // refused.
    std::filesystem::create_symlink(outside.write("leak.json", R"(["a secret"])"), folder / "leak.json");
    // Spaces after the list are valid JSON, so the file grows without getting a pack: 2 + 71680 =
    // 71682 bytes.
    folder.write("tessarin_pack.json", "[]" + std::string(70 * 1024, ' '));
    folder.write("data_onboarding.json", "[]");

    const auto run = runCheck(folder.path());

    EXPECT_EQ(run.exitCode, 1);
    for (const std::string& line : {
             "big.json:1: warning: " + std::to_string(cards(300 * 1024, "big").size()) +
                 " bytes, above the soft limit of 262144 (the game refuses files above 1048576)",
             std::string("huge.json:1: error: it is larger than 1048576 bytes: the game does not read it"),
             std::string("zarvish_pack.json:$[0].data[2]: error: card file \"leak\" leads out of the resources: "
                         "the game does not read it"),
             std::string("tessarin_pack.json:1: warning: 71682 bytes, above the soft limit of 65536 (the game refuses "
                         "files above 262144)"),
         }) {
        EXPECT_TRUE(contains(run.output, line)) << line << "\n--- output:\n" << run.output;
    }
}

// A file instead of a folder is a pack of a player's own: its first problem with line and
// column, or what it holds.
TEST(ContentCheckTests, ChecksAPackFileOfThePlayersOwn)
{
    TemporaryDirectory folder;
    const auto good = folder.write("good.txt", "Tonight\nmode: tessarin\nWho came first?\n");
    const auto bad = folder.write("bad.txt", "Tonight\nfine\n" + std::string(301, 'x') + "\n");

    auto run = runCheck(good);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, good.string() + ": \"Tonight\", 1 cards, tessarin\n");

    run = runCheck(bad);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, bad.string() + ":3:1: error: the card is 301 characters long; at most 300\n");
}
