/*
 * Feeds the property list parser XML text and checks both what it builds and how it refuses. The
 * first test walks a full sample document through the typed lookups: number, string, has, find,
 * dict and array. The next two hand over broken text and look for the reason, in one case down to
 * the line number. The last two cover a repeated key and reading from disk, where the message also
 * has to name the file. The string tests share nothing but the sample text; the file test writes
 * that same text to a temporary folder and reads it back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/services/Plist.h"

namespace {

// The raw string starts right at the XML declaration, because XML allows nothing before it, not
// even a newline. The entries include the awkward spellings: a number kept as a string with spaces
// around it, a file name with brackets and a digit, an empty string, an escaped ampersand in a
// key, and a nested dict and array.
const char* const particlePlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>maxParticles</key>
    <integer>120</integer>
    <key>duration</key>
    <real>-1</real>
    <key>angle</key>
    <real>90.5</real>
    <key>startColorRed</key>
    <string> 0.75 </string>
    <key>textureFileName</key>
    <string>bubble (1).png</string>
    <key>emptyName</key>
    <string></string>
    <key>blendAdditive</key>
    <true/>
    <key>Sounds &amp; more</key>
    <false/>
    <key>gravity</key>
    <dict>
        <key>x</key><real>0</real>
        <key>y</key><integer>-30</integer>
    </dict>
    <key>sizes</key>
    <array>
        <real>1.5</real>
        <integer>2</integer>
        <string>three</string>
    </array>
</dict>
</plist>
)";

TEST(Plist, ParticleFileReadsBack) {
    std::string error;
    auto root = eng::parsePlistString(particlePlist, &error);
    ASSERT_TRUE(root) << error;
    ASSERT_TRUE(root->dict());
    EXPECT_EQ(root->number("maxParticles"), 120);
    EXPECT_EQ(root->number("duration"), -1);
    EXPECT_EQ(root->number("angle"), 90.5);
    EXPECT_EQ(root->number("startColorRed"), 0.75);  // number written as a string
    EXPECT_EQ(root->string("textureFileName"), "bubble (1).png");
    EXPECT_TRUE(root->has("emptyName"));
    EXPECT_EQ(root->string("emptyName", "unset"), "");
    // The expected side is built in the type of the value field itself, so the comparison needs no
    // accessor for booleans and the test need not name that type.
    EXPECT_EQ(root->find("blendAdditive")->value, decltype(root->value){true});
    EXPECT_EQ(root->find("Sounds & more")->value, decltype(root->value){false});

    // Defaults for missing keys and for values that are not of the asked kind.
    EXPECT_EQ(root->number("missing", 7), 7);
    // "bubble (1).png" contains a digit but is not a number as a whole, so the fallback 7 comes
    // back rather than 1.
    EXPECT_EQ(root->number("textureFileName", 7), 7);
    EXPECT_EQ(root->string("angle", "none"), "none");
    EXPECT_FALSE(root->has("x"));  // nested keys stay in their own dict

    // The stored x is 0 and the default passed for it is 1, so a zero that was found cannot be
    // mistaken for a missing key.
    const eng::PlistValue* gravity = root->find("gravity");
    ASSERT_TRUE(gravity);
    EXPECT_EQ(gravity->number("x", 1), 0);
    EXPECT_EQ(gravity->number("y"), -30);

    // The kinds in an array may be mixed. Asking the text "three" for a number gives nullopt, not
    // 0.
    const eng::PlistValue* sizes = root->find("sizes");
    ASSERT_TRUE(sizes && sizes->array());
    ASSERT_EQ(sizes->array()->size(), 3u);
    EXPECT_EQ((*sizes->array())[0].asNumber(), 1.5);
    EXPECT_EQ((*sizes->array())[1].asNumber(), 2);
    EXPECT_EQ((*sizes->array())[2].asNumber(), std::nullopt);

    // A dict is walked as key and value pairs in the order of the document. A sorted container
    // would put "Sounds & more" first and fail here.
    std::vector<std::string> keys;
    for (const auto& [key, value] : *root->dict()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"maxParticles", "duration", "angle", "startColorRed",
                                              "textureFileName", "emptyName", "blendAdditive", "Sounds & more",
                                              "gravity", "sizes"}));
}

TEST(Plist, MalformedInputIsRejectedWithAReason) {
    struct Case {
        const char* name;
        std::string text;
        const char* reason;  // part of the expected message
    };
    // The hundred arrays are all closed again, so the text is well-formed XML and its depth is the
    // one thing to object to.
    std::string nested;
    for (int i = 0; i < 100; ++i) nested += "<array>";
    for (int i = 0; i < 100; ++i) nested += "</array>";
    // A million items is ten times the limit named in the message. At 7 characters each they make
    // about 7 MB of valid text, so the count has to be what stops it.
    std::string manyItems = "<plist><array>";
    for (int i = 0; i < 1000000; ++i) manyItems += "<true/>";
    manyItems += "</array></plist>";
    const Case cases[] = {
        {"plain text", "particles please", "not XML"},
        {"empty", "", "not XML"},
        {"unclosed", "<plist><dict><key>a</key><real>1</real></plist>", "not XML"},
        {"wrong root", "<dict><key>a</key><real>1</real></dict>", "not <plist>"},
        {"empty plist", "<plist>\n</plist>", "holds no value"},
        {"two values", "<plist><dict/><dict/></plist>", "more than one value"},
        {"text in plist", "<plist>hello</plist>", "text directly inside"},
        {"key at end", "<plist><dict><key>a</key><real>1</real><key>b</key></dict></plist>",
         "key 'b' has no value"},
        {"key after key", "<plist><dict><key>a</key><key>b</key><real>1</real></dict></plist>",
         "key 'a' has no value"},
        {"value without key", "<plist><dict><real>1</real></dict></plist>", "<real> in a <dict> without a <key>"},
        {"text in dict", "<plist><dict>loose<key>a</key><true/></dict></plist>", "text between the entries"},
        {"unknown element", "<plist><dict><key>a</key><float>1</float></dict></plist>", "unknown element <float>"},
        {"bad real", "<plist><real>fast</real></plist>", "not a number"},
        {"infinite real", "<plist><real>inf</real></plist>", "not a number"},
        {"empty real", "<plist><real/></plist>", "not a number"},
        {"fraction as integer", "<plist><integer>1.5</integer></plist>", "not a whole number"},
        {"integer overflow", "<plist><integer>99999999999999999999</integer></plist>", "not a whole number"},
        {"element in string", "<plist><string>a<b/>c</string></plist>", "may hold only text"},
        {"key in array", "<plist><array><key>a</key></array></plist>", "<key> outside a dict"},
        {"content in true", "<plist><true>yes</true></plist>", "must be empty"},
        {"deep nesting", "<plist>" + nested + "</plist>", "nested too deeply"},
        {"an array of a million items", manyItems, "more than 100000 values"},
    };
    // The error string is new for each case, so a message left by one case cannot satisfy the
    // next.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(eng::parsePlistString(c.text, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

TEST(Plist, ErrorNamesTheLine) {
    std::string error;
    EXPECT_FALSE(eng::parsePlistString("<plist>\n<dict>\n<key>a</key>\n<key>b</key>\n</dict>\n</plist>", &error));
    EXPECT_EQ(error, "line 4: key 'a' has no value");
}

// Both entries stay in the dict, hence the size of 2; it is the lookup by name that picks the
// later one.
TEST(Plist, LastOfARepeatedKeyWins) {
    auto root = eng::parsePlistString(
        "<plist><dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict></plist>", nullptr);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->number("a"), 2);
    EXPECT_EQ(root->dict()->size(), 2u);
}

TEST(Plist, FileErrorsNameTheFile) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::string folder = fs::temp_directory_path() / ("cradle-plist-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string good = folder + "/fire (big).plist", bad = folder + "/broken.plist";
    // The unnamed streams are destroyed at the end of their statements, which flushes and closes
    // the files before the parser opens them.
    std::ofstream(good) << particlePlist;
    std::ofstream(bad) << "<plist><dict><key>a</key></dict></plist>";

    std::string error;
    auto parsed = eng::parsePlistFile(good, &error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->number("maxParticles"), 120);

    EXPECT_FALSE(eng::parsePlistFile(bad, &error));
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the message begins with the path.
    EXPECT_EQ(error.rfind(bad + ": ", 0), 0u) << error;
    EXPECT_FALSE(eng::parsePlistFile(folder + "/missing.plist", &error));
    EXPECT_NE(error.find("missing.plist"), std::string::npos) << error;
    fs::remove_all(folder);
}

}  // namespace
