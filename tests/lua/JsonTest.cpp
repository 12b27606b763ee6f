/*
 * These tests check the `rapidjson` module that scripts load and the conversion between host JSON
 * documents and Lua tables. Most run an expression in Lua and compare the encoded text or the
 * error message. Encoded text can be compared exactly because object keys come out sorted.
 */
#include "LuaFixture.h"

#include "lua/Json.h"

#include <gmock/gmock.h>

namespace tilehost::lua {
namespace {

using ::testing::HasSubstr;

// Loads the module into the global `json`, which the snippets below rely on. `RoundTrip` passes
// its text through a Lua global, so quotes and backslashes need no second escaping.
class JsonTest : public LuaFixture {
  protected:
    void SetUp() override { Run("json = require('rapidjson')"); }
    std::string RoundTrip(const std::string& text)
    {
        env.SetGlobal("text", text);
        return Eval<std::string>("json.encode(json.decode(text))");
    }
};

TEST_F(JsonTest, RoundTripsKeepTheText)
{
    for (const char* text : {
             R"({"a":{"b":[1,2,{"c":null}]},"d":"x"})",
             R"([[],{},[{}],""])",
             R"({"big":9007199254740993,"neg":-12,"pi":3.25,"exp":1e+300,"one":1.0})",
             R"(["caf\u00e9","\ud83c\udc04","tab\tquote\"slash\\"])",
             R"([true,false,null,0])",
         }) {
        // The input is its own expected output, except in the two cases below.
        std::string expected = text;
        // Unicode escapes are decoded and written back as plain UTF-8; the surrogate pair becomes
        // one character.
        if (expected.find("caf") != std::string::npos)
            expected = "[\"café\",\"🀄\",\"tab\\tquote\\\"slash\\\\\"]";
        // Keys are sorted and the exponent loses its plus sign. The big number is 2^53 + 1, which
        // a double cannot hold, so it survives only as an integer.
        if (expected.find("exp") != std::string::npos)
            expected = R"({"big":9007199254740993,"exp":1e300,"neg":-12,"one":1.0,"pi":3.25})";
        EXPECT_EQ(RoundTrip(text), expected) << text;
    }
}

TEST_F(JsonTest, EncodesTablesByShape)
{
    struct Case {
        const char* lua;
        const char* json;
    };
    for (const Case& c : {
             // An empty table gives no hint of its shape and becomes an object; `json.array` marks
             // it as a list. A table with keys 1 and 3 has a gap, so it becomes an object with the
             // keys "1" and "3".
             Case{"{}", "{}"},
             Case{"json.array()", "[]"},
             Case{"json.object()", "{}"},
             Case{"json.array({})", "[]"},
             Case{"{1, 2, 3}", "[1,2,3]"},
             Case{"{[1] = 'a', [3] = 'c'}", R"({"1":"a","3":"c"})"},
             Case{"{b = 1, a = {json.null}}", R"({"a":[null],"b":1})"},
             Case{"{x = 0.5, n = -7}", R"({"n":-7,"x":0.5})"},
         }) {
        EXPECT_EQ(Eval<std::string>(std::string("json.encode(") + c.lua + ")"), c.json) << c.lua;
    }
    EXPECT_EQ(Eval<std::string>("json.encode({b = 1, a = 2}, {pretty = true})"),
              "{\n    \"a\": 2,\n    \"b\": 1\n}");
    EXPECT_TRUE(Eval<bool>("json.decode('null') == json.null and json.decode('[1]')[1] == 1"));
    EXPECT_TRUE(
        Eval<bool>("math.type(json.decode('2')) == 'integer' and math.type(json.decode('2.0')) == 'float'"));
}

TEST_F(JsonTest, BadInputGivesErrorsNotCrashes)
{
    // Counting from 0, the closing brace stands at offset 10, where a value was due after the
    // comma.
    EXPECT_EQ(ErrorOf("json.decode('{\"a\": [1, }')"), "rapidjson.decode: Invalid value. at offset 10");
    EXPECT_THAT(ErrorOf("json.decode('[1] x')"), HasSubstr("at offset"));
    EXPECT_THAT(ErrorOf("json.decode(string.rep('[', 100000))"), HasSubstr("rapidjson.decode"));
    // These 300 brackets are balanced and so valid JSON; only the depth limit refuses them.
    EXPECT_THAT(ErrorOf("json.decode(string.rep('[', 300) .. string.rep(']', 300))"),
                HasSubstr("nesting deeper"));
    // A table that contains itself has no end, and the depth limit is what stops the encoder.
    EXPECT_THAT(ErrorOf("local t = {} t.self = t json.encode(t)"), HasSubstr("nested deeper"));
    EXPECT_THAT(ErrorOf("json.encode({f = print})"), HasSubstr("cannot encode a function"));
    EXPECT_THAT(ErrorOf("json.encode(0/0)"), HasSubstr("not finite"));
    EXPECT_THAT(ErrorOf("json.encode({[true] = 1})"), HasSubstr("table key of type boolean"));
}

TEST_F(JsonTest, HostJsonObjectsTravelAsTables)
{
    rapidjson::Document d;
    d.Parse(R"({"route":"chat.send","body":{"text":"hi","to":[3,4]}})");
    env.SetGlobal("msg", d);
    EXPECT_EQ(Eval<std::string>("msg.route .. msg.body.text .. msg.body.to[2]"), "chat.sendhi4");
    // The empty list was marked by `json.array`, and that mark must survive the way to the host,
    // or it would arrive as an object.
    auto back = Eval<rapidjson::Document>("{ok = true, list = json.array()}");
    EXPECT_TRUE(back["ok"].GetBool());
    EXPECT_TRUE(back["list"].IsArray());
}

} // namespace
} // namespace tilehost::lua
