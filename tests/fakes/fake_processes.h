/*
 * Turns each request to run, start, open or reveal something into one line of text and keeps the
 * lines in order. They all pass through record(), which also decides whether the request fails.
 */
#pragma once

#include "base/guarded.h"
#include "base/text.h"
#include "platform/processes.h"

#include <string>
#include <vector>

namespace bw {

/// Starts nothing, and remembers what it was asked to open.
class FakeProcesses final : public Processes {
public:
    Result<std::string> run_hidden(const std::string& program,
                                   const std::vector<std::string>& arguments) override {
        (void)record("run " + program + (arguments.empty() ? "" : " " + join(arguments, " ")));
        // The outcome of record() is dropped above, so the answer is `output` even while
        // `start_error` is set.
        return output;
    }

    Result<> start(const std::string& program, const std::vector<std::string>& arguments) override {
        // For "tool" with "-a" and "b" the line is "start tool -a b"; without arguments no space
        // trails.
        return record("start " + program + (arguments.empty() ? "" : " " + join(arguments, " ")));
    }

    Result<> open_url(const std::string& url) override { return record("open " + url); }
    Result<> open_path(const Path& path) override { return record("open " + to_text(path)); }
    Result<> reveal_file(const Path& file) override { return record("reveal " + to_text(file)); }

    std::vector<std::string> requests() { return requests_.copy(); }

    /// What `run_hidden` answers.
    std::string output;
    /// Makes every request fail with this text, when it is not empty.
    std::string start_error;

private:
    Result<> record(std::string request) {
        // Written down before the failure check, so refused requests show up in requests() too.
        requests_.lock()->push_back(std::move(request));
        if (!start_error.empty()) return fail(start_error);
        return {};
    }

    Guarded<std::vector<std::string>> requests_{"Process requests"};
};

}  // namespace bw
