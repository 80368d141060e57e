/*
 * Exercises the reading of card files and pack lists from a resource folder that each test fills
 * for itself. JsonManager turns a file name into a list of strings and adds up the cards of a
 * pack, while CategoryModel::loadList decodes a whole list of packs; both answer nullopt when a
 * file can't be used. The console capture is the second half of the contract, because a card file
 * that fails prints a line, whereas a missing or undecodable pack list prints nothing.
 */
#include <gtest/gtest.h>

#include "Platform/Foundation/Console.h"
#include "Services/CategoryModel.h"
#include "Services/JsonManager.h"
#include "Support/ResourceFolder.h"
#include "Support/TemporaryDirectory.h"

namespace {
const char* const kNotFound = " ===> Error: Could not find file 'json'";

// The data argument is spliced in as raw JSON, so it has to be array text such as ["x"] or [], not
// a plain file name. The extra key is one the model has no field for, so each list that loads also
// shows that unknown keys are tolerated.
std::string pack(const std::string& id, const std::string& data, const std::string& badge = "")
{
    return R"({"id":")" + id + R"(","name":"Pack )" + id + R"(","data":)" + data + R"(,"thumb":"thumb_)" + id +
           R"(","icon_hot_content":")" + badge + R"(","extra":[1,2]})";
}
}  // namespace

TEST(CardPackTests, LoadsCardFilesAndCountsEachNamingOfAFile)
{
    ResourceFolder resources;
    resources.write("party.json", R"(["Has a plan", "Knows a song", ""])");
    resources.write("mixed.json", R"(["Once won a prize"])");
    resources.write("empty.json", "[]");
    platform::ConsoleCapture console;

    EXPECT_EQ(JsonManager::shared().loadJson("party"), (std::vector<std::string>{"Has a plan", "Knows a song", ""}));
    EXPECT_EQ(JsonManager::shared().loadJson("empty"), std::vector<std::string>{});

    const CategoryModel both{"a", "A", {"party", "mixed", "party"}, "t", ""};
    // The count goes by naming, not by distinct file: party gives 3, mixed gives 1 and party again
    // gives 3, which makes 7. The empty string in party.json counts as a card.
    EXPECT_EQ(JsonManager::shared().cardCount(both), 7);
    EXPECT_EQ(JsonManager::shared().cardCount(CategoryModel{"e", "E", {}, "t", ""}), 0);
    EXPECT_TRUE(console.lines().empty());
}

TEST(CardPackTests, MissingOrMalformedCardFilesPrintOneLinePerLookupAndCountNothing)
{
    ResourceFolder resources;
    resources.write("good.json", R"(["One", "Two"])");
    resources.write("numbers.json", R"(["One", 2])");
    resources.write("object.json", R"({"cards":[]})");
    resources.write("broken.json", R"(["One",)");
    platform::ConsoleCapture console;

    EXPECT_EQ(JsonManager::shared().loadJson("absent"), std::nullopt);
    EXPECT_EQ(console.take(), std::vector<std::string>{kNotFound});

    // Three ways to be malformed: an array with an element that is not a string, a top level that
    // is not an array, and text that ends too early. One bad element rejects the whole file, so
    // "One" is not returned.
    for (const char* name : {"numbers", "object", "broken"}) {
        EXPECT_EQ(JsonManager::shared().loadJson(name), std::nullopt) << name;
        const auto lines = console.take();
        ASSERT_EQ(lines.size(), 1u) << name;
        // A match at position 0 means the line starts with this text. What the parser adds after
        // it is left open.
        EXPECT_EQ(lines[0].rfind("====> Error decoding JSON: ", 0), 0u) << lines[0];
    }

    // Only good.json adds to the total, giving 2. The absent file is named twice and looked up
    // twice, hence two not-found lines; the line for numbers has other text and is not in that
    // count.
    const CategoryModel pack{"p", "P", {"good", "absent", "numbers", "absent"}, "t", ""};
    EXPECT_EQ(JsonManager::shared().cardCount(pack), 2);
    EXPECT_EQ(console.count(kNotFound), 2u);
}

TEST(CardPackTests, PackListDecodesInOrderOrNotAtAll)
{
    ResourceFolder resources;
    resources.write("zarvish_pack.json", "[" + pack("a", R"(["x"])", "badge_new") + "," + pack("b", "[]") + "]");
    // The first pack here is complete, yet it is not returned: one entry without a required key
    // empties the whole result.
    resources.write("tessarin_pack.json",
                    "[" + pack("a", R"(["x"])") + R"(,{"id":"b","name":"B","data":[],"thumb":"t"}])");
    platform::ConsoleCapture console;

    const auto zarvish = CategoryModel::loadList("zarvish_pack");
    ASSERT_TRUE(zarvish.has_value());
    ASSERT_EQ(zarvish->size(), 2u);
    EXPECT_EQ((*zarvish)[0], (CategoryModel{"a", "Pack a", {"x"}, "thumb_a", "badge_new"}));
    EXPECT_EQ((*zarvish)[1].iconHotContent, "");

    EXPECT_EQ(CategoryModel::loadList("tessarin_pack"), std::nullopt) << "one pack lacks icon_hot_content";
    EXPECT_EQ(CategoryModel::loadList("missing_pack"), std::nullopt);
    EXPECT_TRUE(console.lines().empty()) << "pack files fail silently";
}

// Content that is too large, or that leads out of the resources, is not read: one line
// says why, and the pack counts nothing for it.
TEST(CardPackTests, OversizedFilesAndLinksOutOfTheResourcesAreNotRead)
{
    ResourceFolder resources;
    // The text grows until it passes the limit and is then closed properly, so the file is valid
    // JSON and its size is the only ground for refusing it.
    std::string huge = "[";
    while (huge.size() <= JsonManager::kMaximumCardFileBytes) huge += "\"a card that is long enough to fill\",";
    huge += "\"last\"]";
    resources.write("huge.json", huge);
    // Trailing spaces are legal after a JSON value. The padding alone equals the limit, so the
    // list in front of it pushes the file over.
    resources.write("zarvish_pack.json",
                    "[" + pack("a", R"(["x"])") + "]" + std::string(CategoryModel::kMaximumPackListBytes, ' '));
    TemporaryDirectory outside;
    const auto secret = outside.write("secret.json", R"(["a secret"])");
    std::filesystem::create_symlink(secret, resources.path() / "leak.json");
    // This device never reaches an end, so a reader that followed the link and looked for the size
    // afterwards would not return.
    std::filesystem::create_symlink("/dev/zero", resources.path() / "zero.json");
    platform::ConsoleCapture console;

    EXPECT_EQ(JsonManager::shared().loadJson("huge"), std::nullopt);
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_NE(console.lines()[0].find("larger than 1048576 bytes"), std::string::npos) << console.lines()[0];
    console.take();

    EXPECT_EQ(JsonManager::shared().loadJson("leak"), std::nullopt);
    EXPECT_EQ(JsonManager::shared().loadJson("zero"), std::nullopt);
    // Both links give the same line as a file that does not exist.
    EXPECT_EQ(console.take(), (std::vector<std::string>{kNotFound, kNotFound}));

    EXPECT_EQ(CategoryModel::loadList("zarvish_pack"), std::nullopt);
    EXPECT_EQ(console.take(),
              std::vector<std::string>{"Packs: not reading zarvish_pack.json: it is larger than 262144 bytes"});
}
