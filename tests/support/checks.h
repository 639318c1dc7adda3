/*
 * Gives tests assertions on `Result` that show the error when they fail, and a way to wait for a
 * condition that another thread fulfils.
 */
#pragma once

#include "base/result.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace bw {

using namespace std::chrono_literals;

template <class T>
testing::AssertionResult succeeded(const Result<T>& result) {
    return result ? testing::AssertionSuccess()
                  : testing::AssertionFailure() << "failed with: " << result.error();
}

template <class T>
std::string error_of(const Result<T>& result) {
    // A success yields a marker text, so comparing it with an expected error fails readably.
    return result ? "<succeeded>" : result.error();
}

/// Waits for another thread's work. The limit is generous, because only a failing test reaches it.
template <class Condition>
[[nodiscard]] bool eventually(Condition holds) {
    const auto limit = std::chrono::steady_clock::now() + 30s;
    // Checked before the clock, so a condition that already holds returns without sleeping.
    while (!holds()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

}  // namespace bw

// Variadic, because the preprocessor would split an argument such as `f<int, int>()` at its comma.
#define ASSERT_OK(...) ASSERT_TRUE(::bw::succeeded(__VA_ARGS__))
#define EXPECT_OK(...) EXPECT_TRUE(::bw::succeeded(__VA_ARGS__))
