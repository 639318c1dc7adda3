// Each local transform on inputs up to the largest that a run accepts. Run with
// --benchmark_filter=Transform to see the time per size and the fitted growth.
#include "infrastructure/transforms/html_to_markdown.h"
#include "infrastructure/transforms/limits.h"
#include "infrastructure/transforms/regex_transform.h"
#include "infrastructure/transforms/text_to_json.h"

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

namespace bw {
namespace {

std::string repeated(std::string_view head, std::string_view unit, std::string_view tail, std::int64_t size) {
    std::string text(head);
    while (text.size() + unit.size() + tail.size() <= static_cast<std::size_t>(size)) text += unit;
    return text += tail;
}

template <class Transform>
void measure(benchmark::State& state, const std::string& input, Transform transform) {
    for ([[maybe_unused]] auto _ : state) benchmark::DoNotOptimize(transform(input));
    state.SetComplexityN(static_cast<std::int64_t>(input.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}

void RegexTransformOnWords(benchmark::State& state) {
    const auto transform = RegexTransform::compile(R"((\w+)@(\w+)|\d+)", "<$2 at $1$0>");
    measure(state, repeated("", "Grüße an jane@example, Zimmer 42. ", "", state.range(0)),
            [&](const std::string& input) { return transform->apply(input); });
}

void MarkdownTransformOnPage(benchmark::State& state) {
    measure(
        state,
        repeated(
            "<html><body>",
            "<h2>Part</h2><p>Some <b>bold</b> and <a href=\"https://x.example/\">linked</a> text.</p>"
            "<ul><li>one</li><li>two <code>x</code></li></ul><table><tr><td>a</td><td>b</td></tr></table>",
            "</body></html>", state.range(0)),
        [](const std::string& input) { return html_to_markdown(input); });
}

void JsonTransformOnCsv(benchmark::State& state) {
    measure(state, repeated("name,amount,note\n", "Ann,12,\"said \"\"hi\"\"\"\n", "", state.range(0)),
            [](const std::string& input) { return text_to_json(input); });
}

void JsonTransformOnXml(benchmark::State& state) {
    measure(state,
            repeated("<list>", "<item id=\"1\"><name>Ann</name><note>text</note></item>", "</list>",
                     state.range(0)),
            [](const std::string& input) { return text_to_json(input); });
}

constexpr std::int64_t largest = max_transform_input;

BENCHMARK(RegexTransformOnWords)
    ->RangeMultiplier(2)
    ->Range(largest / 8, largest)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(MarkdownTransformOnPage)
    ->RangeMultiplier(2)
    ->Range(largest / 8, largest)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(JsonTransformOnCsv)
    ->RangeMultiplier(2)
    ->Range(largest / 8, largest)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(JsonTransformOnXml)
    ->RangeMultiplier(2)
    ->Range(largest / 8, largest)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bw
