#pragma once

#include "base/guarded.h"
#include "platform/dialogs.h"

#include <fmt/ranges.h>

#include <string>

namespace bw {

/// Answers every dialog with the path a test chose, or as if the user cancelled.
class FakeDialogs final : public Dialogs {
public:
    Result<std::optional<Path>> choose_save_file(std::string_view proposed_name, std::string_view filter_name,
                                                 std::string_view extension) override {
        *asked_.lock() = fmt::format("{} ({} .{})", proposed_name, filter_name, extension);
        return answer_.copy();
    }

    Result<std::optional<Path>> choose_open_file(std::string_view title, std::string_view filter_name,
                                                 const std::vector<std::string>& extensions) override {
        *asked_.lock() = fmt::format("{} ({} .{})", title.empty() ? "open" : title, filter_name,
                                     fmt::join(extensions, " ."));
        return answer_.copy();
    }

    Result<std::optional<Path>> choose_folder() override {
        *asked_.lock() = "folder";
        return answer_.copy();
    }

    Result<std::vector<Path>> choose_open_files(std::string_view filter_name,
                                                const std::vector<std::string>& extensions) override {
        *asked_.lock() = fmt::format("{} ({} extensions)", filter_name, extensions.size());
        const auto path = answer_.copy();
        return path ? std::vector<Path>{*path, *path} : std::vector<Path>{};
    }

    /// Nothing: the user cancels. A choice of files picks this path twice.
    void answer_with(std::optional<Path> path) { *answer_.lock() = std::move(path); }
    /// What the last dialog proposed, as "name (filter .extension)".
    std::string asked() { return asked_.copy(); }

private:
    Guarded<std::optional<Path>> answer_{"Dialog answer"};
    Guarded<std::string> asked_{"Dialog question"};
};

}  // namespace bw
