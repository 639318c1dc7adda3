#pragma once

#include "base/json_codec.h"

#include <functional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

/// A record names each field once; reading, writing, key order and errors all come from that table.
/// Declare the table beside the struct and define it in the .cpp file, so that headers stay light:
///
///     Fields<CustomField> json_fields(Tag<CustomField>) {
///         return {"CustomField",
///                 field("name", &CustomField::name).required(),
///                 field("value", &CustomField::value),
///                 field("hint", &CustomField::hint).omit_empty()};
///     }
///
/// A missing key leaves the member's initialiser in place, and an unknown key is skipped. A value of the
/// wrong kind fails the whole record. A list is read as the fields' values in their order.
namespace bw {

/// One row of a record's table, with the record's type erased.
struct FieldRow {
    std::string_view key;
    std::string_view alias;
    bool required = false;
    std::function<JsonRead(const Json&, void* record)> read;  ///< empty for a field that is only written
    std::function<void(const void* record, Json&)> write;
    std::function<bool(const void* record)> omitted;
    std::function<void(void* record)> fill_missing;
    ValueShape (*shape)() = nullptr;  ///< null for a reader of the field's own, which takes any value
};

struct RecordTable {
    std::string_view name;
    std::vector<FieldRow> rows;

    JsonRead read(const Json& json, void* record) const;
    void write(const void* record, Json& json) const;
    /// The row that reads `key`, or null for a key that the record skips.
    [[nodiscard]] const FieldRow* find(std::string_view key) const;
    /// The row that reads the `index`th value of the array form, or null past the last.
    [[nodiscard]] const FieldRow* at_position(std::size_t index) const;
};

template <class Record, class Member>
class Field {
public:
    Field(std::string_view key, Member Record::* member) : member_(member) {
        row_.key = key;
        // A member without a codec of its own names its reader and writer in the table.
        if constexpr (requires { &JsonCodec<Member>::read; }) {
            read_with(read_json<Member>);
            write_with(write_json<Member>);
            row_.shape = &shape_of<Member>;
        }
    }

    Field& required() {
        row_.required = true;
        return *this;
    }

    /// A second key under which the field is read.
    Field& alias(std::string_view key) {
        row_.alias = key;
        return *this;
    }

    /// What a missing key reads as, where that differs from the member's initialiser.
    Field& when_missing(Member value) {
        row_.fill_missing = [member = member_, value = std::move(value)](void* record) {
            static_cast<Record*>(record)->*member = value;
        };
        return *this;
    }

    /// Like `when_missing`, for a value made afresh for each record, such as a new id or the time.
    Field& when_missing_from(Member (*make)()) {
        row_.fill_missing = [member = member_, make](void* record) {
            static_cast<Record*>(record)->*member = make();
        };
        return *this;
    }

    /// Read, and never written: for a value that lives only while the program runs.
    Field& read_only() {
        row_.omitted = [](const void*) { return true; };
        return *this;
    }

    /// Written, and skipped like an unknown key when read.
    Field& write_only() {
        row_.read = nullptr;
        return *this;
    }

    Field& omit_if(bool (*test)(const Member&)) {
        row_.omitted = [member = member_, test](const void* record) {
            return test(static_cast<const Record*>(record)->*member);
        };
        return *this;
    }

    /// Leaves out an absent optional (otherwise null), an empty text, list or map, false and zero.
    Field& omit_empty() {
        return omit_if([](const Member& value) {
            if constexpr (requires { value.empty(); })
                return value.empty();
            else
                return !value;
        });
    }

    /// A reader of its own may take any value, so nothing of it is skipped unread.
    Field& read_with(JsonRead (*read)(const Json&, Member&)) {
        row_.shape = nullptr;
        row_.read = [member = member_, read](const Json& json, void* record) {
            return read(json, static_cast<Record*>(record)->*member);
        };
        return *this;
    }

    Field& write_with(void (*write)(const Member&, Json&)) {
        row_.write = [member = member_, write](const void* record, Json& json) {
            write(static_cast<const Record*>(record)->*member, json);
        };
        return *this;
    }

    [[nodiscard]] const FieldRow& row() const { return row_; }

private:
    Member Record::* member_;
    FieldRow row_;
};

template <class Record, class Member>
Field<Record, Member> field(std::string_view key, Member Record::* member) {
    return {key, member};
}

template <class Record>
struct Fields : RecordTable {
    /// `record_name` appears in errors.
    template <class... Members>
    Fields(std::string_view record_name, const Field<Record, Members>&... fields)
        : RecordTable{record_name, {fields.row()...}} {
        for (const auto& row : rows)
            if (!row.write) throw std::logic_error(fmt::format("{}.{} has no writer", record_name, row.key));
    }
};

template <class T>
concept JsonRecord = requires { json_fields(Tag<T>{}); };

template <JsonRecord T>
const RecordTable& record_table() {
    static const Fields<T> table = json_fields(Tag<T>{});
    return table;
}

template <JsonRecord T>
struct JsonCodec<T> {
    static ValueShape shape() { return {.kind = ValueShape::Kind::record, .record = &record_table<T>}; }
    static JsonRead read(const Json& json, T& record) {
        record = T{};
        return record_table<T>().read(json, &record);
    }
    static void write(const T& record, Json& json) { record_table<T>().write(&record, json); }
};

}  // namespace bw
