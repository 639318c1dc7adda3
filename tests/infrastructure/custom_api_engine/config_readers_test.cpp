#include "base/file_io.h"
#include "base/text.h"
#include "infrastructure/custom_api_engine/custom_api_engine.h"
#include "support/node_service.h"
#include "support/peak_memory.h"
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

/// About 1 MB of aliases of aliases over a text of 100 KB: a header holds the text, a list of two
/// headers doubles at each of 30 levels, and a step holds 64 headers and, under a key of its own that
/// nothing reads, the last of the doubled lists. `list` names the key that holds the aliases of the step.
std::string nested_alias_bomb(std::string_view list) {
    auto text = fmt::format(
        "version: 1\nvariables: []\nresult_from: r\n{}x-text: &t {}\n"
        "x-header: &h {{key: k, value: *t}}\nx-0: &d0 [*h, *h]\n",
        list == "steps" ? "" : "steps: [{name: s, method: GET, url: u, headers: [], extract: []}]\n",
        std::string(100'000, 't'));
    for (int level = 1; level < 30; ++level)
        text += fmt::format("x-{0}: &d{0} [*d{1}, *d{1}]\n", level, level - 1);
    text += "x-step: &s {name: s, method: GET, url: u, extract: [], x-deep: *d29, headers: [*h";
    for (int i = 1; i < 64; ++i) text += ", *h";
    text += fmt::format("]}}\n{}: [*s", list);
    while (text.size() < 1'000'000) text += ",*s";
    return text + "]\n";
}

TEST(ConfigReaders, NestedAliasesAreBoundedUnderReadAndUnreadKeys) {
    for (const auto* list : {"steps", "x-unread"}) {
        const auto yaml = nested_alias_bomb(list);
        const auto memory_before = peak_memory();
        const auto started = Clock::now();
        const auto read = parse_custom_api_config_yaml(yaml);
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(1)) << list;
        EXPECT_LT(peak_memory() - memory_before, 100u << 20) << list;
        if (std::string_view(list) == "steps") {
            ASSERT_FALSE(read);
            EXPECT_THAT(read.error(), HasSubstr("repetition limit exceeded"));
        } else {
            ASSERT_TRUE(read) << read.error();
            EXPECT_EQ(read->steps.size(), 1u);
        }
    }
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

/// The cases of the YAML test suite: each document, the suite's JSON of it, and whether a reader must
/// refuse it.
Json suite_cases() {
    const TempDir folder;
    const auto file = folder / "cases.json";
    std::string output;
    EXPECT_EQ(run_node_script("tests/infrastructure/custom_api_engine/yaml_suite_cases.mjs", {to_text(file)},
                              output),
              0)
        << output;
    return parse_json(read_file(file, no_size_limit).value_or("[]")).value_or(Json::array());
}

/// "---" or "...", which start or end a document, or a directive.
bool is_marker_line(std::string_view line) {
    const auto marks = [&](std::string_view marker) {
        return line.starts_with(marker) &&
               (line.size() == marker.size() || line[marker.size()] == ' ' || line[marker.size()] == '\t');
    };
    return marks("---") || marks("...") || line.starts_with('%');
}

/// A document of the suite whose root is a block mapping at the left margin, so that the keys of a
/// configuration can stand in front of it.
bool is_plain_block_mapping(std::string_view yaml) {
    if (std::ranges::any_of(split_lines(yaml), is_marker_line)) return false;
    for (const auto line : split_lines(yaml)) {
        if (trim(line).empty() || line.starts_with('#')) continue;
        return !std::string_view(" \t{[-?!&*|>'\"").contains(line.front());
    }
    return false;
}

/// The document moved right by `columns`, to stand as the value of a key that is indented less. Before
/// it, a directive other than %TAG is dropped and the "---" that opens it becomes spaces with the blank
/// after it, so that what follows keeps its column; a "..." that ends it is dropped with the comments after
/// it. Nothing where moving it would change what it says: a %TAG, a second document, or a block scalar
/// whose indentation is given as a number, which counts from the key's column.
std::optional<std::string> moved_right(std::string_view yaml, std::size_t columns) {
    for (std::size_t at = yaml.find_first_of("|>"); at != std::string_view::npos;
         at = yaml.find_first_of("|>", at + 1)) {
        auto next = yaml.substr(at + 1, 2);
        if (next.starts_with('-') || next.starts_with('+')) next.remove_prefix(1);
        if (!next.empty() && next.front() >= '1' && next.front() <= '9') return std::nullopt;
    }
    std::string moved;
    bool opened = false;
    bool ended = false;
    for (auto line : split(yaml, '\n')) {
        const bool blank = trim(line).empty() || trim(line).starts_with('#');
        if (ended) {
            if (!blank) return std::nullopt;
            continue;
        }
        if (!opened && line.starts_with('%')) {
            if (line.starts_with("%TAG")) return std::nullopt;
            continue;
        }
        std::string opener;
        if (is_marker_line(line) && line.starts_with("---")) {
            if (opened) return std::nullopt;
            opener = std::string(4, ' ') + std::string(line.substr(std::min<std::size_t>(line.size(), 4)));
            line = opener;
        } else if (is_marker_line(line) && line.starts_with("...")) {
            ended = true;
            continue;
        }
        opened = opened || !blank;
        if (!line.empty() && line != "\r") moved.append(columns, ' ');
        moved.append(line).append("\n");
    }
    if (!ended) moved.pop_back();  // the line break that the last piece never had
    return moved;
}

constexpr std::string_view step_head =
    "version: 1\nvariables: []\nresult_from: r\nsteps:\n- name: s\n  method: POST\n  url: u\n"
    "  headers: []\n  extract: []\n  body:\n";

TEST(ConfigReaders, SuiteDocumentsReadAsTheirJsonWhereATextIsKept) {
    const auto cases = suite_cases();
    auto config = parse_custom_api_config_yaml(std::string(step_head) + "    x\n").value();
    int compared = 0;
    for (const auto& entry : cases) {
        const auto& id = entry["id"].get_ref<const std::string&>();
        if (entry["fail"].get<bool>() || !entry["json"].is_string()) continue;
        const auto document = parse_json(entry["json"].get_ref<const std::string&>());
        if (!document || !document->is_string()) continue;
        const auto moved = moved_right(entry["yaml"].get_ref<const std::string&>(), 4);
        if (!moved) continue;
        const auto from_yaml = parse_custom_api_config_yaml(std::string(step_head) + *moved);
        config.steps.at(0).body = document->get<std::string>();
        const auto from_json = parse_custom_api_config_json(write_custom_api_config_json(config));
        ASSERT_TRUE(from_json) << id << ": " << from_json.error();
        ASSERT_TRUE(from_yaml) << id << ": " << from_yaml.error() << "\n" << *moved;
        EXPECT_EQ(*from_yaml, *from_json) << id << "\n" << *moved;
        ++compared;
    }
    // About sixty of the suite's documents are a text alone and can be moved under a key.
    EXPECT_GE(compared, 60);
}

TEST(ConfigReaders, SuiteDocumentsUnderUnknownKeysAreSkippedInTime) {
    const auto cases = suite_cases();
    const auto base = parse_json(R"({"version":1,"variables":[],"steps":[],"result_from":"r"})").value();
    const auto base_config = from_json_value<CustomApiConfig>(base).value();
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
        if (std::ranges::any_of(base.items(),
                                [&](const auto& item) { return document->contains(item.key()); }))
            continue;
        // Where the reader underneath refuses the document itself, there is nothing to compare.
        if (const auto alone = parse_custom_api_config_yaml(yaml);
            !alone && !alone.error().starts_with("missing field `version`")) {
            refused.push_back(fmt::format("{}: {}", id, alone.error()));
            continue;
        }
        const auto read_started = Clock::now();
        const auto from_yaml =
            parse_custom_api_config_yaml("version: 1\nvariables: []\nsteps: []\nresult_from: r\n" + yaml);
        EXPECT_LT(Clock::now() - read_started, std::chrono::seconds(1)) << id;
        ASSERT_TRUE(from_yaml) << id << ": " << from_yaml.error() << "\n" << yaml;
        EXPECT_EQ(*from_yaml, base_config) << id;
        ++compared;
    }
    EXPECT_GT(compared, 40);
    EXPECT_LT(refused.size(), 10u) << join(refused, "\n");
}

}  // namespace
}  // namespace bw
