#pragma once

#include "base/result.h"
#include "base/value_shape.h"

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

/// As `parse_json`, building only what a reader of `shape` takes: the value of a key that its record skips
/// is checked for form and dropped unbuilt, so its size and nesting cost nothing.
Result<Json> parse_json(std::string_view text, DuplicateKeys duplicates, const ValueShape& shape);

enum class JsonStyle { compact, pretty };

/// Never fails: bytes that are not UTF-8 become replacement characters.
std::string dump_json(const Json& value, JsonStyle style = JsonStyle::compact);

/// As `parse_json`, for a text that is passed on: every number keeps the text it was written with, where
/// a 64-bit float would turn 123456789012345678901234567890 into 1.2345678901234568e+29 and an integer
/// -0 into 0. A number that is no 64-bit integer, and -0, is held as a marked string that only the two
/// below understand.
Result<Json> parse_json_keeping_numbers(std::string_view text);

/// A value of `parse_json_keeping_numbers` as text: without white space, every object's keys in
/// ascending byte order, every number as it was written.
std::string compact_json_with_sorted_keys(const Json& value);

/// Both of the above: one JSON text written again; the last of a repeated key counts.
Result<std::string> compact_json_text_with_sorted_keys(std::string_view text);

/// The text of a string value, or nothing for a number that `parse_json_keeping_numbers` kept as text.
const std::string* plain_string(const Json& value);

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

    static Result<JsonBox> parse(std::string_view text, DuplicateKeys duplicates,
                                 const ValueShape& shape = {});

    Json& operator*() const { return *value_; }

private:
    std::unique_ptr<Json> value_;
};

}  // namespace bw
