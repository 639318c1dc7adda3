/*
 * Checks the text handling behind custom API configs: filling placeholders, following a path
 * through JSON, reading and writing YAML, and validating a config. Most cases are tables of input
 * and expected text, so a new case is one more row. sample() builds a config full of texts that
 * YAML could take for another type, and the round trip compares it as a whole. messages() turns
 * validation issues into lines, so their order and level are checked along with their wording.
 */
#include "infrastructure/custom_api_engine/custom_api_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>

namespace bw {
namespace {

using testing::HasSubstr;

TEST(RenderTemplate, KeepsTrueBlocksAndFillsPlaceholdersOnce) {
    // The values probe what counts as true: "0", "null" and an unknown name drop their block,
    // while "False" with a capital F keeps it.
    const VariableContext context{{"a", "1"},
                                  {"f", "False"},
                                  {"z", "0"},
                                  {"n", "null"},
                                  {"key", "sk-1"},
                                  {"evil", "{{key}}"},
                                  {"b", "B"},
                                  {"steps.1.result", "R"},
                                  {"q",
                                   "x\"\\\n\t\x1b"
                                   "é"}};
    // A block ends at the first {{/if}}, so blocks do not nest: the outer one keeps `X{{#if b}}Y`,
    // and `Z{{/if}}` stays behind as plain text. Names with inner blanks, a leading dot or a
    // hyphen are no placeholders and stay as written, whereas a well-formed but unknown name such
    // as {{x}} becomes empty.
    for (const auto& [text, rendered] : std::vector<std::pair<std::string, std::string>>{
             {"", ""},
             {"plain", "plain"},
             {"{{#if a}}X{{/if}}{{#if f}}Y{{/if}}{{#if z}}N{{/if}}{{#if n}}N{{/if}}{{#if gone}}N{{/if}}",
              "XY"},
             {"{{#if a}}X{{#if b}}Y{{/if}}Z{{/if}}", "X{{#if b}}YZ{{/if}}"},
             {"{{#ifa}}X{{/if}}", "{{#ifa}}X{{/if}}"},
             {"{{#if \ta}}{{b}}{{/if}}", "B"},
             {"{{ a }}{{.a}}{{a-b}}", "{{ a }}{{.a}}{{a-b}}"},
             {"{{{a}}}", "{1}"},
             {"{{steps.1.result}}", "R"},
             {"{{x}} {{x}}", " "},
             // A value is never searched again, so text that a user or a server supplies cannot name the key.
             {"{{evil}}-{{b}}", "{{key}}-B"},
         })
        EXPECT_EQ(render_template(text, context), rendered) << text;
    EXPECT_EQ(render_template("\"{{q}}\"", context, TemplateEscape::json), "\"x\\\"\\\\\\n\\t\\u001bé\"");
    // In the query each value is percent-encoded, so the & and # inside it cannot start a new
    // parameter or a fragment.
    EXPECT_EQ(
        render_template("https://h/s?q={{prompt}}&p={{prompt}}", {{"prompt", "a&b #c"}}, TemplateEscape::url),
        "https://h/s?q=a%26b%20%23c&p=a%26b%20%23c");
    // Before the question mark the value goes in unchanged, even in URL mode.
    EXPECT_EQ(render_template("https://h/{{prompt}}?x", {{"prompt", "a&b"}}, TemplateEscape::url),
              "https://h/a&b?x");
}

TEST(ExtractJsonPath, WalksKeysAndIndexesInEitherSpelling) {
    const auto document = *parse_json(
        R"({"choices":[{"message":{"content":"hi"}}],"data":[1,2],"m":[[0,[5,6]]],"z":null,"f":false})");
    // Parts that cannot be read are skipped, leaving the value reached so far: [-1] still gives
    // the whole of data, and the unclosed `m[0` gives all of m. In `m[0]x[1]` the stray x is
    // ignored, so [0] leads to [0,[5,6]] and [1] to [5,6]. An index past the end gives nothing.
    for (const auto& [path, found] : std::vector<std::pair<std::string, std::string>>{
             {"choices[0].message.content", R"("hi")"},
             {"choices.0.message.content", R"("hi")"},
             {"choices[1].message", ""},
             {"data[+1]", "2"},
             {"data[-1]", "[1,2]"},
             {"m[0]x[1]", "[5,6]"},
             {"m[0", R"([[0,[5,6]]])"},
             {"..data..", "[1,2]"},
             {"z", ""},
             {"f", "false"},
         }) {
        // The result points to a value or is null when nothing was found. A JSON null also counts
        // as not found, or the `z` case would dump the word null.
        const Json* value = extract_json_path(document, path);
        EXPECT_EQ(value ? value->dump() : "", found) << path;
    }
    // The parsed temporary lives until the end of the full expression, so the pointer is still
    // valid when dump() runs.
    EXPECT_EQ(extract_json_path(*parse_json("[1,2,3]"), "[2]")->dump(), "3");
}

// The second step fills the optional fields that the first may leave out. Its name holds `: ` and
// ` #`, which unquoted YAML would read as a key and a comment, and its multipart list is present
// but empty, which must not come back as absent.
CustomApiConfig sample() {
    auto config = default_custom_api_config();
    auto step = config.steps.front();
    step.auth = CustomApiAuth{{CustomApiAuthKind::api_key_header, "X-Api-Key"}, "{{api_key}}"};
    step.name = "Ask: me # now";
    step.body = "line one\nline two\n";
    step.loop_config = CustomApiLoopConfig{.max_iterations = 2, .break_when = "true"};
    step.timeout_secs = 60;
    step.multipart_parts = std::vector<CustomApiMultipartPart>{};
    config.steps.push_back(step);
    config.variables.push_back({.name = "", .source = CustomApiVariableSource::builtin, .description = "42"});
    // Unquoted, most of these would be read as null, a boolean or a number, or lose their leading
    // blank. Each serves both as a name and as a default value, so quoting is tested in two
    // places.
    for (const auto* text :
         {"", "null", "~", "true", "FALSE", "42", "-7", "3.5", "1e3", ".inf", "0123", " x", "é"})
        config.variables.push_back(
            {.name = text, .source = CustomApiVariableSource::config, .default_value = text});
    return config;
}

TEST(CustomApiYaml, ExportReadsBackUnchanged) {
    const auto config = sample();
    const auto yaml = write_custom_api_config_yaml(config).value();
    // The kind of authentication is written as a YAML tag, with its own field nested below it.
    EXPECT_THAT(yaml, HasSubstr("auth_type: !api_key_header\n      header_name: X-Api-Key\n"));
    EXPECT_THAT(yaml, HasSubstr("- name: 'null'"));
    EXPECT_FALSE(yaml.starts_with("---"));
    // Comparing whole configs catches a field that either the writer or the reader drops.
    EXPECT_EQ(parse_custom_api_config_yaml(yaml), config) << yaml;
}

TEST(CustomApiYaml, ReadsTagsNumbersAndEmptyValues) {
    // Spellings a person might type by hand: a hexadecimal version, a signed timeout, keys with
    // nothing after them where a list belongs, and an anchor on the first URL that the second step
    // reuses.
    const auto read = parse_custom_api_config_yaml(R"(version: 0x1
variables:
steps:
- name: 30
  method: !POST
  url: &u https://example.test/a
  headers:
  extract: []
  timeout_secs: +30
  on_error: skip
  auth:
    auth_type: !api_key_query {param_name: key}
    credential: "{{api_key}}"
- name: ~
  method: GET
  url: *u
  headers: []
  extract: []
  timeout_secs: ~
result_from: steps.1.x
)");
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->version, 1u);
    // An unquoted number is taken as text where the field wants text.
    EXPECT_EQ(read->steps[0].name, "30");
    EXPECT_EQ(read->steps[0].timeout_secs, 30u);
    EXPECT_EQ(read->steps[0].auth->auth_type, (CustomApiAuthType{CustomApiAuthKind::api_key_query, "key"}));
    EXPECT_EQ(read->steps[1].url, "https://example.test/a");
    EXPECT_EQ(read->steps[1].name, "~") << "a null word where a text is required is that text";
    // The same ~ that is text in a name means absent in an optional field.
    EXPECT_FALSE(read->steps[1].timeout_secs);
}

TEST(CustomApiYaml, BrokenInputGivesAPositionedErrorQuickly) {
    const std::string head =
        "version: 1\nvariables: []\nresult_from: r\nsteps:\n- name: s\n  method: GET\n  url: u\n";
    // Each alias of the variable copies its long name once more.
    std::string bomb =
        fmt::format("x: &v {{name: {}, source: config}}\nvariables: [*v", std::string(10'000, 'n'));
    // The list ends up with 2,001 aliases of a 10,000-letter name, so about 18 KB of text would
    // grow to some 20 MB if it were expanded in full.
    for (int i = 0; i < 2'000; ++i) bomb += ", *v";
    bomb += "]\n";
    // A `~` is refused for headers, although the test above accepts the bare key. The last two
    // rows must run into a limit: one repeats an anchor, the other nests 5,000 brackets.
    for (const auto& [text, reason] : std::vector<std::pair<std::string, std::string>>{
             {"", "missing field `version`"},
             {head, "steps[0]: missing field `headers` at line 5 column 3"},
             {head + "  headers: ~\n  extract: []\n",
              "steps[0].headers: invalid type: null, expected a sequence at line 8"},
             {head +
                  "  headers: []\n  extract: []\n  auth:\n    auth_type: {api_key_header: {header_name: X}}\n"
                  "    credential: c\n",
              "steps[0].auth.auth_type: invalid type: map, expected a YAML tag starting with '!' at line 11"},
             {head + "  headers: []\n  extract: []\n  method: GET\n", "duplicate field `method`"},
             {"- 1\n- []\n", "invalid type: sequence, expected struct CustomApiConfig"},
             {head + "  headers: []\n  extract: []\n  auth:\n    auth_type: !api_key_header\n    credential: "
                     "c\n",
              "steps[0].auth.auth_type: missing field `header_name` at line 11"},
             {head + "  headers: [[Accept, text/plain]]\n  extract: []\n",
              "steps[0].headers[0]: invalid type: sequence, expected struct CustomApiKeyValue at line 8"},
             {head + "  headers: []\n  extract: []\n  auth: [bearer, c]\n",
              "steps[0].auth: invalid type: sequence, expected struct CustomApiAuth at line 10"},
             {head + "  headers: []\n  extract: []\n  loop_config: {max_iterations: 2, result_mode: first}\n",
              "unknown variant `first`, expected `append` or `last`"},
             {head + "  headers: []\n  extract: []\n---\nversion: 2\n", "more than one document"},
             {head + "  headers: [\n", "line"},
             {head + "  headers: *nowhere\n", "unknown anchor"},
             {bomb + head.substr(head.find("result_from")), "repetition limit exceeded"},
             {std::string(5000, '[') + std::string(5000, ']'), "recursion limit exceeded"},
         }) {
        const auto started = std::chrono::steady_clock::now();
        const auto read = parse_custom_api_config_yaml(text);
        ASSERT_FALSE(read) << text;
        EXPECT_THAT(read.error(), HasSubstr(reason));
        // Timed for each case, so a slow one cannot hide behind quick neighbours.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << reason;
    }
}

// Puts level, path and message on one line, in the order in which the validator reports them.
std::vector<std::string> messages(const CustomApiConfig& config) {
    std::vector<std::string> texts;
    for (const auto& issue : validate_custom_api_config(config))
        texts.push_back(fmt::format("{} {} {}", issue.level, issue.path, issue.message));
    return texts;
}

TEST(CustomApiValidation, ReportsBrokenFieldsReferencesAndLimits) {
    EXPECT_THAT(messages(default_custom_api_config()), testing::IsEmpty());

    auto config = default_custom_api_config();
    auto poll = config.steps.front();
    // Step 2 may use the error of step 1, but not its own, which does not exist yet when the URL
    // is built. The ftp scheme brings only a warning.
    poll.url = "ftp://x/{{steps.1.__error}}/{{steps.2.__error}}/{{nobody}}";
    // The second entry has neither a name nor a path and so gives two errors. A path is required
    // even for a status code.
    poll.extract = {{"done", CustomApiExtractionSource::body, "done"},
                    {"", CustomApiExtractionSource::status_code, ""}};
    // The break condition may use what its own step extracts, so steps.2.done passes. The unknown
    // `ghost` in a condition is a warning, unlike an unknown name in the URL.
    poll.loop_config =
        CustomApiLoopConfig{.max_iterations = 31, .break_when = "{{steps.2.done}}{{#if ghost}}{{/if}}"};
    poll.timeout_secs = 0;
    config.steps.push_back(poll);
    // Step 2 extracts `done` but no `result`. Messages count steps from 1 and paths from 0, so
    // step 2 appears under steps[1].
    config.result_from = "steps.2.result";
    config.variables.push_back(config.variables.front());
    // ElementsAre wants exactly these lines in this order, so an added check or a changed order in
    // the validator shows up here.
    EXPECT_THAT(
        messages(config),
        testing::ElementsAre(
            "error variables[2].name Duplicate variable name: 'api_key'",
            "error steps[1].extract[1].variable_name Extraction variable name cannot be empty",
            "error steps[1].extract[1].path Extraction path cannot be empty",
            "error steps[1] result_from references variable 'result' but step 2 does not extract it",
            "error steps[1] Step 2: unresolved variable '{{steps.2.__error}}' in url",
            "error steps[1] Step 2: unresolved variable '{{nobody}}' in url",
            "warning steps[1] Step 2: URL does not start with http:// or https://",
            "warning steps[1] Step 2 loop max_iterations (31) exceeds limit (30), will be capped at runtime",
            "warning steps[1] Step 2: unresolved condition variable 'ghost' in loop.break_when",
            "error steps[1] Step 2 timeout must be > 0"));

    // Without steps the checks of single steps fall away, but those of variables and of the config
    // remain. A result_from made of blanks counts as empty.
    config.steps.clear();
    config.result_from = " ";
    EXPECT_THAT(messages(config),
                testing::ElementsAre("error variables[2].name Duplicate variable name: 'api_key'",
                                     "error result_from result_from cannot be empty",
                                     "error config Configuration must have at least one step"));
}

}  // namespace
}  // namespace bw
