#pragma once

#include "base/record.h"
#include "platform/stored_file.h"

#include <string>
#include <string_view>
#include <utility>

namespace bw {

/// A record that lives in one JSON file of the data folder and is saved whole.
template <class Content>
class Catalog {
public:
    /// Loads the file. Unless `load_outcome` is then `loaded`, the content is the record's default.
    Catalog(Files& files, Path path, std::string display_name)
        : file_(files, std::move(path), std::move(display_name)),
          load_outcome_(file_.load([this](std::string_view text) -> Result<> {
              TRY_ASSIGN(content, from_json_text<Content>(text));
              return {};
          })) {}

    Result<> save() { return file_.save(to_json_text(content, JsonStyle::pretty)); }

    [[nodiscard]] LoadOutcome load_outcome() const { return load_outcome_; }
    [[nodiscard]] bool load_failed() const {
        return load_outcome_ == LoadOutcome::backed_up || load_outcome_ == LoadOutcome::preserved;
    }
    [[nodiscard]] const Path& path() const { return file_.path(); }

    Content content{};

private:
    StoredFile file_;
    LoadOutcome load_outcome_;
};

}  // namespace bw
