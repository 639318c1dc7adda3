/*
 * Reads and writes a struct through a table of rows that take it as `void*`, so the pointer must
 * match the type the table was made for. Reading goes by key or by position, and both ways end in
 * `read_field`. The first error stops it, with earlier fields already set.
 */
#include "base/record.h"

#include <nlohmann/json.hpp>

namespace bw {
namespace {

using json_detail::error;

// Scans on after a hit, since a key given twice, or once by name and once by alias, is an error.
Result<const Json*, JsonError> member_for(const FieldRow& row, const Json& object) {
    const Json* found = nullptr;
    for (const auto& [key, member] : object.get_ref<const Json::object_t&>()) {
        if (key != row.key && (row.alias.empty() || key != row.alias)) continue;
        if (found) return error(fmt::format("duplicate field `{}`", row.key));
        found = &member;
    }
    return found;
}

JsonRead read_field(const FieldRow& row, const Json* value, void* record) {
    // A JSON null counts as present and goes to the row's reader; only a null pointer means
    // missing.
    if (value) return json_detail::located_at(row.key, row.read(*value, record));
    if (row.required) return error(fmt::format("missing field `{}`", row.key));
    if (row.fill_missing) row.fill_missing(record);
    return {};
}

JsonRead read_by_key(const std::vector<FieldRow>& rows, const Json& object, void* record) {
    for (const auto& row : rows) {
        if (!row.read) continue;
        TRY_ASSIGN(const Json* const value, member_for(row, object));
        TRY(read_field(row, value, record));
    }
    return {};
}

JsonRead read_by_position(const std::vector<FieldRow>& rows, const Json& array, void* record) {
    auto next = array.begin();
    // Write-only rows use up no element. With three readable rows and two elements, the third row
    // is treated as missing; a fourth element fails below.
    for (const auto& row : rows)
        if (row.read) TRY(read_field(row, next == array.end() ? nullptr : &*next++, record));
    if (next == array.end()) return {};
    return error(fmt::format("invalid length {}, expected fewer elements in array", array.size()));
}

}  // namespace

JsonRead RecordTable::read(const Json& json, void* record) const {
    if (json.is_object()) return read_by_key(rows, json, record);
    if (json.is_array()) return read_by_position(rows, json, record);
    return json_detail::invalid_type(json, fmt::format("struct {}", name));
}

const FieldRow* RecordTable::find(std::string_view key) const {
    for (const auto& row : rows)
        if (row.read && (row.key == key || (!row.alias.empty() && row.alias == key))) return &row;
    return nullptr;
}

const FieldRow* RecordTable::at_position(std::size_t index) const {
    // `index` drops only at readable rows: for a, b (write-only), c, index 1 gives c.
    for (const auto& row : rows)
        if (row.read && index-- == 0) return &row;
    return nullptr;
}

void RecordTable::write(const void* record, Json& json) const {
    json_detail::start_object(json, rows.size());
    for (const auto& row : rows)
        if (!row.omitted || !row.omitted(record)) row.write(record, json_detail::add_member(json, row.key));
}

}  // namespace bw
