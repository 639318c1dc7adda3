// What the built-in translations add to a start whose locale files are up to date: unpacking each text,
// hashing it, and reading and parsing its copy on disk. Run with --benchmark_filter=LocaleFiles; the
// argument is the number of languages (the built-in ones, repeated under other codes up to that many),
// and the step with 56 must stay within 100 ms of the step with none.
#include "base/embedded.h"
#include "infrastructure/locale_service/locale_files.h"
#include "platform/native.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

namespace bw {
namespace {

void LocaleFilesOnAnUpToDateStart(benchmark::State& state) {
    const auto builtin = builtin_locales();
    const auto count = static_cast<std::size_t>(state.range(0));
    if (count > 0 && builtin.empty()) return state.SkipWithError("the build carries no translations");
    const auto unpacked = [&] {
        std::vector<BuiltinLocale> rows;
        for (std::size_t i = 0; i < count; ++i) {
            const auto& locale = builtin[i % builtin.size()];
            rows.push_back({i < builtin.size() ? locale.code : fmt::format("{}-{}", locale.code, i),
                            read_resource(fmt::format("texts/translations/{}.json", locale.code))});
        }
        return rows;
    };
    TempDir home;
    const auto files = native::make_files();
    init_locale_files(*files, home.path(), unpacked());
    for (auto _ : state) init_locale_files(*files, home.path(), unpacked());
}

BENCHMARK(LocaleFilesOnAnUpToDateStart)
    ->Arg(0)
    ->Arg(5)
    ->Arg(56)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3);

}  // namespace
}  // namespace bw
