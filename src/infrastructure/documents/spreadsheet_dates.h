#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bw {

/// What a cell's number format shows of the day number that the cell holds.
enum class DateKind { none, date, time, date_time };

/// The kind of a number format: one of the built-in formats by its id, or a format code of the workbook's
/// own (the code is empty for a built-in one).
DateKind date_kind(unsigned format_id, std::string_view format_code);

/// A day number as "2024-03-01", "13:45:00" or "2024-03-01 13:45:00", counted from the start of 1900 (with
/// its 29 February that never was) or, in a workbook so marked, from 1904. Nothing when the number is no day
/// of the years 1900 to 9999.
std::optional<std::string> day_number_text(double days, DateKind kind, bool from_1904);

}  // namespace bw
