#pragma once

#include "base/result.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace bw {

/// Objects keep their keys in order of insertion. Only declared here, because the library's header is
/// slow to compile: a .cpp file that builds or copies values includes <nlohmann/json.hpp> itself.
using Json = nlohmann::ordered_json;

inline constexpr std::size_t max_json_depth = 128;

enum class DuplicateKeys {
    last_wins,
    keep,  ///< so that a record's reader can refuse them
};

/// Reads exactly one value, in linear time. Use it for all outside text: it bounds the nesting.
Result<Json> parse_json(std::string_view text, DuplicateKeys duplicates = DuplicateKeys::last_wins);

enum class JsonStyle { compact, pretty };

/// Never fails: bytes that are not UTF-8 become replacement characters.
std::string dump_json(const Json& value, JsonStyle style = JsonStyle::compact);

/// A copy in which every object lists its keys in ascending byte order.
Json with_sorted_keys(const Json& value);

/// Null when `value` is no object or lacks the key.
const Json* find_member(const Json& value, std::string_view key);

/// Nothing unless `value` is an object with a string under `key`.
std::optional<std::string> string_member(const Json& value, std::string_view key);

/// Owns a value where `Json` itself is incomplete.
class JsonBox {
public:
    JsonBox();
    JsonBox(JsonBox&& other) noexcept;
    JsonBox& operator=(JsonBox&& other) noexcept;
    ~JsonBox();

    static Result<JsonBox> parse(std::string_view text, DuplicateKeys duplicates);

    Json& operator*() const { return *value_; }

private:
    std::unique_ptr<Json> value_;
};

}  // namespace bw
