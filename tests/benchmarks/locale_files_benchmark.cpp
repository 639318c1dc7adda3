// What the built-in translations add to a start whose locale files are up to date: unpacking each text,
// hashing it, and reading and checking its copy on disk. Run with --benchmark_filter=LocaleFiles. The
// argument is the number of languages (the built-in ones, unpacked again under other codes up to that many):
// 56 must stay within 100 ms of none.
#include "infrastructure/locale_service/locale_files.h"
#include "platform/native.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

namespace bw {
namespace {

/// As many rows as asked for, each a fresh copy of a built-in text, unpacked as a start unpacks them.
std::vector<BuiltinLocale> unpacked_locales(std::size_t count) {
    std::vector<BuiltinLocale> rows;
    while (rows.size() < count) {
        auto batch = builtin_locales();
        if (batch.empty()) break;
        for (auto& locale : batch) {
            if (rows.size() == count) break;
            if (rows.size() >= batch.size()) locale.code = fmt::format("{}-{}", locale.code, rows.size());
            rows.push_back(std::move(locale));
        }
    }
    return rows;
}

void LocaleFilesOnAnUpToDateStart(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    if (count > 0 && builtin_locales().empty())
        return state.SkipWithError("the build carries no translations");
    TempDir home;
    const auto files = native::make_files();
    init_locale_files(*files, home.path(), unpacked_locales(count));
    for ([[maybe_unused]] auto _ : state) init_locale_files(*files, home.path(), unpacked_locales(count));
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
