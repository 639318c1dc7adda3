#pragma once

#include <string_view>

namespace bw {

struct RecordTable;

/// What a value of a type holds, as far as a reader needs it before the type's own codec sees the value:
/// the YAML reader, which must know a text from a number or a list, and the JSON text reader, which skips
/// what no field reads. Each codec states it once, beside its reader, so no second list can drift.
struct ValueShape {
    enum class Kind {
        any,  ///< read whole, whatever it holds
        text,
        number,
        list,
        map,
        record,
        enumeration,  ///< a name; a variant that holds a record comes as {"variant": {...}}
    };
    Kind kind = Kind::any;
    bool optional = false;                     ///< null and absence mean that nothing is given
    ValueShape (*element)() = nullptr;         ///< of a list or map
    const RecordTable& (*record)() = nullptr;  ///< of a record
    /// The record that a variant of an enumeration holds, or null for a variant that holds nothing.
    const RecordTable* (*variant_record)(std::string_view variant) = nullptr;
};

}  // namespace bw
