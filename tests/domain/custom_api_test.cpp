/*
 * Checks reading and writing of custom API configurations, which hold variables, a list of request
 * steps and the place the result comes from. A deliberately full configuration goes out through
 * each of the three writers and back through the one parser. Further tests fix the exact compact
 * text, the shorter spellings the parser accepts, and the wording and position of its errors.
 * Input nested very deeply has to end in an ordinary error as well.
 */
#include "domain/custom_api.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace bw {
namespace {

using testing::HasSubstr;

/// A step with every optional member set, so that a round trip covers each of them.
CustomApiConfig full_config() {
    // The default configuration must have at least one step, because `front()` on an empty list is
    // undefined.
    auto config = default_custom_api_config();
    // This refers into `config.steps`, and adding a step can move the list's storage. The copy
    // into `second` is therefore made before the first push_back, and `step` is not used after it.
    auto& step = config.steps.front();
    step.stream_path = "choices.0.delta.content";
    step.on_error = CustomApiOnError::continue_run;
    // The largest unsigned 64-bit value. It would not survive a detour through a signed integer or
    // a double.
    step.timeout_secs = 18446744073709551615ULL;
    step.condition = "{{has_image}}";
    step.loop_config = CustomApiLoopConfig{
        .max_iterations = 3, .break_when = "{{steps.1.done}}", .result_mode = ResultMode::append};
    step.multipart_parts = std::vector<CustomApiMultipartPart>{{.name = "file",
                                                                .value = "aGk=",
                                                                .part_type = CustomApiMultipartPartType::file,
                                                                .filename = "a.txt",
                                                                .content_type = "text/plain"}};
    auto second = step;
    second.auth = CustomApiAuth{{CustomApiAuthKind::api_key_query, "key"}, "{{api_key}}"};
    // Present but empty, which must stay distinct from the absent list of the step added last.
    second.multipart_parts = std::vector<CustomApiMultipartPart>{};
    // Non-ASCII letters, quotes, a line break and a tab make the writers escape correctly and the
    // parser undo it.
    second.name = "ünïcode \"quoted\"\n\ttabbed";
    config.steps.push_back(second);
    // Sets little beyond a name and an empty credential, so the round trip covers absent optional
    // members too.
    config.steps.push_back(
        {.name = "bare", .auth = CustomApiAuth{{CustomApiAuthKind::api_key_header, "X-Key"}, ""}});
    // Zero must be kept as a real version and not be taken for a missing one.
    config.version = 0;
    return config;
}

TEST(CustomApiConfigJson, EveryFormReadsBackToTheSameRecord) {
    const auto config = full_config();
    // The three forms differ in spacing and key order, so the parser may depend on neither.
    EXPECT_EQ(parse_custom_api_config_json(write_custom_api_config_json(config)), config);
    EXPECT_EQ(parse_custom_api_config_json(write_custom_api_config_pretty_json(config)), config);
    EXPECT_EQ(parse_custom_api_config_json(dump_json(custom_api_config_to_value(config))), config);
    // Pins the length in bytes of the default step's body; a change to that default text has to be
    // matched here.
    EXPECT_EQ(default_custom_api_config().steps[0].body->size(), 321u);
}

TEST(CustomApiConfigJson, WritesNullsAndLeavesOutTheLaterOptionalMembers) {
    CustomApiConfig config{.version = 1,
                           .steps = {{.name = "s", .method = CustomApiHttpMethod::post, .url = "u"}},
                           .result_from = "steps.1.x"};
    config.variables.push_back({.name = "api_key", .source = CustomApiVariableSource::vault});
    // Older optional members such as `auth`, `body` and `stream_path` are written as null when
    // unset. The timeout, condition, loop and multipart members leave no key.
    EXPECT_EQ(
        write_custom_api_config_json(config),
        R"({"version":1,"variables":[{"name":"api_key","source":"vault","default_value":null,)"
        R"("description":null}],"steps":[{"name":"s","method":"POST","url":"u","auth":null,"headers":[],)"
        R"("body":null,"body_content_type":null,"extract":[],"stream_path":null,"on_error":"stop"}],)"
        R"("result_from":"steps.1.x"})");
    // A kind that carries a parameter is written as an object around that parameter.
    config.steps[0].auth = CustomApiAuth{{CustomApiAuthKind::api_key_query, "api_key"}, "{{api_key}}"};
    EXPECT_THAT(write_custom_api_config_json(config),
                HasSubstr(R"("auth":{"auth_type":{"api_key_query":{"param_name":"api_key"}},"credential")"));
    // The value form sorts its keys, so `result_from` comes ahead of `steps`, `variables` and
    // `version`.
    EXPECT_THAT(dump_json(custom_api_config_to_value(config)), testing::StartsWith(R"({"result_from")"));
}

TEST(CustomApiConfigJson, ReadsTheShortFormsAndDefaults) {
    // The first step is an array that ends at `stream_path`, so its error handling falls back to
    // stop. The second gives the method as an object with a null value and the parameter name as a
    // one-item array. It also omits optional keys, and its loop has no result mode, which then
    // reads as `last`. The unknown `comment` and the trailing blanks are ignored.
    const auto read = parse_custom_api_config_json(
        R"({"version":1,"variables":[],"comment":[[[]]],"result_from":"r","steps":[
             ["s","GET","u",null,[],null,null,[],null],
             {"name":"t","method":{"PUT":null},"url":"u","headers":[],"extract":[],
              "auth":{"auth_type":{"api_key_query":["k"]},"credential":"c"},
              "loop_config":{"max_iterations":2}}]}  )");
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->steps[0].on_error, CustomApiOnError::stop);
    EXPECT_EQ(read->steps[1].method, CustomApiHttpMethod::put);
    EXPECT_EQ(read->steps[1].auth->auth_type, (CustomApiAuthType{CustomApiAuthKind::api_key_query, "k"}));
    EXPECT_EQ(read->steps[1].loop_config->result_mode, ResultMode::last);
}

TEST(CustomApiConfigJson, RefusesWhatIsNotAConfigurationWithItsReason) {
    // Doubled braces are literal ones for the formatter. The single `{}` sits right after the last
    // member, so `members` has to begin with a comma.
    const auto step = [](std::string_view members) {
        return fmt::format(
            R"({{"version":1,"variables":[],"result_from":"r","steps":[{{"name":"s","method":"GET",)"
            R"("url":"u","headers":[],"extract":[]{}}}]}})",
            members);
    };
    // An empty reason is contained in any message, so such a row checks only that the text is
    // refused. A version of 1.0 fails although it is whole, because it is written as a
    // floating-point number. The step with method `get` also lacks other keys, yet the bad value
    // is what gets reported, before any check for missing ones.
    for (const auto& [text, reason] : std::vector<std::pair<std::string, std::string>>{
             {"{}", "missing field `version`"},
             {R"({"version":1})", "missing field `variables`"},
             {R"({"version":-1,"variables":[],"steps":[],"result_from":""})",
              "invalid value: integer `-1`, expected u32"},
             {R"({"version":1.0,"variables":[],"steps":[],"result_from":""})",
              "invalid type: floating point"},
             {R"({"version":"1","variables":[],"steps":[],"result_from":""})", "expected u32"},
             {R"({"version":1,"variables":[],"steps":[],"result_from":""} {})", ""},
             {step(R"(,"url":"v")"), "duplicate field `url`"},
             {step(R"(,"on_error":null)"), ""},
             {R"({"version":1,"variables":[],"result_from":"r","steps":[{"name":"s","method":"get"}]})",
              "unknown variant `get`, expected one of `GET`, `POST`, `PUT`, `PATCH`, `DELETE`"},
             {step(R"(,"auth":{"auth_type":"none"})"), "missing field `credential`"},
             {step(R"(,"auth":{"auth_type":"api_key_query","credential":""})"), "expected struct variant"},
             {step(R"(,"auth":{"auth_type":{"bearer":1},"credential":""})"), "expected unit"},
             {step(R"(,"auth":{"auth_type":{"api_key_query":{}},"credential":""})"),
              "missing field `param_name`"},
             {step(R"(,"timeout_secs":"30")"), "expected u64"},
             {step(R"(,"multipart_parts":[{"name":"n","value":"v","part_type":"image"}])"),
              "unknown variant `image`, expected `text` or `file`"},
         }) {
        const auto read = parse_custom_api_config_json(text);
        ASSERT_FALSE(read) << text;
        EXPECT_THAT(read.error(), HasSubstr(reason)) << text;
    }
}

TEST(CustomApiConfigJson, NamesWhereTheFaultLies) {
    EXPECT_EQ(parse_custom_api_config_json("{\n  \"variables\": [],\n  \"version\": -1}").error(),
              "version: invalid value: integer `-1`, expected u32 at line 3 column 14");
    const auto text = R"({"version":1,"variables":[],"result_from":"r","steps":[)"
                      R"(["s","GET","u",null,[],null,null,[],null],)"
                      "\n  {\"x\":\"],{\\\"\",\"name\":\"n\"}]}";
    EXPECT_EQ(parse_custom_api_config_json(text).error(),
              "steps.1: missing field `method` at line 2 column 3");
}

TEST(CustomApiConfigJson, DeepInputFailsQuickly) {
    // The nesting sits under an unknown key, so the parser meets it while skipping a value. It
    // must come back with an error and not exhaust the stack; the shallow `[[[]]]` in an earlier
    // test is accepted.
    const auto deep =
        fmt::format(R"({{"version":1,"x":{}{}}})", std::string(100000, '['), std::string(100000, ']'));
    EXPECT_FALSE(parse_custom_api_config_json(deep));
}

}  // namespace
}  // namespace bw
