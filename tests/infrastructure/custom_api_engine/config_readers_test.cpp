#include "base/file_io.h"
#include "base/text.h"
#include "infrastructure/custom_api_engine/custom_api_engine.h"
#include "support/node_service.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>

namespace bw {
namespace {

using testing::HasSubstr;
using Clock = std::chrono::steady_clock;

constexpr std::string_view head =
    "version: 1\nvariables: []\nresult_from: steps.1.v\nsteps:\n- name: s\n  method: GET\n  url: u\n"
    "  headers: []\n  extract: []\n";

/// Aliases that double at each level, over a text of 100 KB: small to write, huge when expanded.
/// About 1 MB of aliases of one variable whose name is 100 KB long: small to write, 25 GB when expanded.
/// The variable stands under a key that nothing reads; `list` names the key that holds the aliases.
std::string alias_bomb(std::string_view list) {
    auto text = fmt::format(
        "version: 1\nsteps: []\nresult_from: r\nx-anchor: &v {{name: {}, source: config}}\n"
        "{}: [*v",
        std::string(100'000, 'n'), list);
    for (int i = 0; i < 250'000; ++i) text += ",*v";
    return text + "]\n";
}

TEST(ConfigReaders, AliasesAreBoundedByWhatTheyExpandTo) {
    for (const auto& [list, reason] :
         {std::pair{"x-unread", "missing field `variables`"}, {"variables", "repetition limit exceeded"}}) {
        const auto started = Clock::now();
        const auto read = parse_custom_api_config_yaml(alias_bomb(list));
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(1)) << list;
        ASSERT_FALSE(read) << list;
        EXPECT_THAT(read.error(), HasSubstr(reason));
    }
    // A few uses of a long anchored text are well within the bound.
    const auto text = std::string(100'000, 'x');
    const auto read = parse_custom_api_config_yaml(
        fmt::format("{}  x-anchor: &t {}\n  body: *t\n  condition: *t\n", head, text));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->steps.at(0).condition, text);
    EXPECT_EQ(read->steps.at(0).body, text);
}

TEST(ConfigReaders, YamlReadsEachFieldByItsRecordAndIgnoresTagsOnTexts) {
    const auto read = parse_custom_api_config_yaml(std::string(head) +
                                                   "  body: !note hello\n"
                                                   "  stream_path: !!str 30\n"
                                                   "  timeout_secs: !!str 30\n"
                                                   "  condition: !!null ~\n"
                                                   "  on_error: !skip\n"
                                                   "  description: [never, read]\n"
                                                   "  <<: {url: merged}\n");
    ASSERT_TRUE(read) << read.error();
    const auto& step = read->steps.at(0);
    EXPECT_EQ(step.body, "hello");
    EXPECT_EQ(step.stream_path, "30");
    EXPECT_EQ(step.timeout_secs, 30u);
    EXPECT_FALSE(step.condition);
    EXPECT_EQ(step.on_error, CustomApiOnError::skip);
    EXPECT_EQ(step.url, "u");
    // The same key is a number in one record and a text in another: each record's table decides.
    const auto variable = parse_custom_api_config_yaml(
        "version: 1\nvariables:\n- {name: 0x10, source: config, default_value: ~}\nsteps: []\nresult_from: "
        "r\n");
    ASSERT_TRUE(variable) << variable.error();
    EXPECT_EQ(variable->variables.at(0).name, "0x10");
    EXPECT_FALSE(variable->variables.at(0).default_value);
}

TEST(ConfigReaders, JsonSkipsWhatNoFieldReadsAndKeepsTheCapForWhatIs) {
    const auto deep = std::string(200, '[') + std::string(200, ']');
    const auto config = [&](std::string_view extra) {
        return fmt::format(R"({{"version":1,"variables":[],"steps":[],"result_from":"r"{}}})", extra);
    };
    const auto skipped =
        parse_custom_api_config_json(config(fmt::format(R"(,"comment":{},"comment":1)", deep)));
    ASSERT_TRUE(skipped) << skipped.error();
    EXPECT_EQ(skipped->result_from, "r");
    EXPECT_THAT(parse_custom_api_config_json(config(fmt::format(R"(,"steps":{})", deep))).error(),
                HasSubstr("recursion limit exceeded"));
    EXPECT_THAT(parse_custom_api_config_json(config(R"(,"comment":[1,)")).error(), HasSubstr("line 1"));
    // The array form reads by position; what stands past the last field is refused, not skipped.
    EXPECT_THAT(parse_custom_api_config_json(R"([1, [], [], "r", 5])").error(),
                HasSubstr("invalid length 5"));
}

TEST(ConfigReaders, YamlWriterAnswersItsErrors) {
    auto config = default_custom_api_config();
    config.result_from = "\xff not UTF-8";
    EXPECT_FALSE(write_custom_api_config_yaml(config));
}

/// A document of the suite whose root is a block mapping at the left margin, so that the keys of a
/// configuration can stand in front of it.
bool is_plain_block_mapping(std::string_view yaml) {
    for (const auto line : split_lines(yaml)) {
        if (line.starts_with("---") || line.starts_with("...") || line.starts_with('%')) return false;
    }
    for (const auto line : split_lines(yaml)) {
        if (trim(line).empty() || line.starts_with('#')) continue;
        return !std::string_view(" \t{[-?!&*|>'\"").contains(line.front());
    }
    return false;
}

TEST(ConfigReaders, SuiteDocumentsUnderUnknownKeysReadAsTheirJson) {
    const TempDir folder;
    const auto file = folder / "cases.json";
    std::string output;
    ASSERT_EQ(run_node_script("tests/infrastructure/custom_api_engine/yaml_suite_cases.mjs", {to_text(file)},
                              output),
              0)
        << output;
    const auto cases = parse_json(read_file(file, no_size_limit).value()).value();
    const auto base = parse_json(R"({"version":1,"variables":[],"steps":[],"result_from":"r"})").value();
    int compared = 0;
    std::vector<std::string> refused;
    for (const auto& entry : cases) {
        const auto& id = entry["id"].get_ref<const std::string&>();
        const auto& yaml = entry["yaml"].get_ref<const std::string&>();
        const auto started = Clock::now();
        (void)parse_custom_api_config_yaml(yaml);
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(1)) << id;
        if (entry["fail"].get<bool>() || !entry["json"].is_string() || !is_plain_block_mapping(yaml))
            continue;
        const auto document = parse_json(entry["json"].get_ref<const std::string&>());
        if (!document || !document->is_object() || document->empty()) continue;
        Json json = *document;
        bool clash = false;
        for (const auto& [key, value] : base.items()) {
            clash = clash || json.contains(key);
            json[key] = value;
        }
        if (clash) continue;
        // Where the reader underneath refuses the document itself, there is nothing to compare.
        if (const auto alone = parse_custom_api_config_yaml(yaml);
            !alone && !alone.error().starts_with("missing field `version`")) {
            refused.push_back(fmt::format("{}: {}", id, alone.error()));
            continue;
        }
        const auto from_yaml =
            parse_custom_api_config_yaml("version: 1\nvariables: []\nsteps: []\nresult_from: r\n" + yaml);
        const auto from_json = parse_custom_api_config_json(json.dump());
        ASSERT_TRUE(from_json) << id << ": " << from_json.error();
        ASSERT_TRUE(from_yaml) << id << ": " << from_yaml.error() << "\n" << yaml;
        EXPECT_EQ(*from_yaml, *from_json) << id;
        ++compared;
    }
    EXPECT_GT(compared, 40);
    EXPECT_LT(refused.size(), 10u) << join(refused, "\n");
}

}  // namespace
}  // namespace bw
