// The time from a hotkey to its Ctrl+V with an AI service that answers at once, beyond the fixed waits
// that let the program in front copy, settle and read: those pass at once on the test clock. Run with
// --benchmark_filter=HotkeyToPaste; the median should stay within 60 ms.
#include "domain/action.h"
#include "support/app/run_desk.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace bw {
namespace {

void HotkeyToPaste(benchmark::State& state) {
    const bool auto_copy = state.range(0) != 0;
    RunDesk desk;
    desk.selection = "Please polish this sentence.";
    desk.app.clipboard->copy_by_user({.text = "Please polish this sentence."});
    desk.add({.id = "polish",
              .mode = ActionMode::ai_transform,
              .hotkey_execution_mode = ExecutionMode::paste,
              .auto_copy_before = auto_copy,
              .prompt_text = "Polish"});
    std::chrono::steady_clock::time_point pasted_at;
    desk.keys->on_paste = [&] { pasted_at = std::chrono::steady_clock::now(); };
    for ([[maybe_unused]] auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        desk.press("polish");
        state.SetIterationTime(std::chrono::duration<double>(pasted_at - start).count());
    }
}

BENCHMARK(HotkeyToPaste)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5);

}  // namespace
}  // namespace bw
