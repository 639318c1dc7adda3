#pragma once

#include "base/log.h"
#include "base/record.h"
#include "platform/stored_file.h"

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bw {

/// A record that lives in one JSON file of the data folder and is saved whole.
template <class Content>
class Catalog {
public:
    /// Loads the file. Unless `load_outcome` is then `loaded`, the content is the record's default.
    Catalog(Files& files, Path path, std::string display_name)
        : file_(files, std::move(path), std::move(display_name)),
          load_outcome_(file_.load(
              [this](std::string_view text) -> Result<> {
                  TRY_ASSIGN(content, from_json_text<Content>(text));
                  return {};
              },
              catalog_size_limit)) {}

    Result<> save() { return file_.save(to_json_text(content, JsonStyle::pretty)); }

    [[nodiscard]] LoadOutcome load_outcome() const { return load_outcome_; }
    [[nodiscard]] bool load_failed() const {
        return load_outcome_ == LoadOutcome::backed_up || load_outcome_ == LoadOutcome::preserved;
    }
    [[nodiscard]] const Path& path() const { return file_.path(); }
    [[nodiscard]] const std::string& display_name() const { return file_.display_name(); }

    Content content{};

private:
    StoredFile file_;
    LoadOutcome load_outcome_;
};

/// Keeps the first entry of each id, in order. `display_name` opens the log line. Answers how many went.
template <class Entry>
std::size_t drop_repeated_ids(std::vector<Entry>& entries, std::string_view display_name) {
    std::set<std::string, std::less<>> seen;
    const auto dropped =
        std::erase_if(entries, [&](const Entry& entry) { return !seen.insert(entry.id).second; });
    if (dropped > 0) log::warn("{}: removed {} duplicate entries", display_name, dropped);
    return dropped;
}

}  // namespace bw
