#include "infrastructure/documents/spreadsheet_dates.h"

#include "base/text.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>

namespace bw {
namespace {

/// The built-in formats that show a date or a time, among them those of the East Asian editions.
DateKind built_in_kind(unsigned id) {
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return DateKind::date;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 33) || (id >= 45 && id <= 47)) return DateKind::time;
    if (id == 22) return DateKind::date_time;
    return DateKind::none;
}

}  // namespace

DateKind date_kind(unsigned format_id, std::string_view format_code) {
    if (format_code.empty()) return built_in_kind(format_id);
    // Only the first section counts: the others format negative numbers, zero and text.
    const std::string code = to_ascii_lower(format_code);
    bool date = false;
    bool time = false;
    bool month_or_minute = false;
    for (std::size_t at = 0; at < code.size(); ++at) {
        const char next = code[at];
        if (next == ';') break;
        if (next == '"') {
            at = code.find('"', at + 1);
            if (at == std::string::npos) break;
        } else if (next == '\\' || next == '_' || next == '*') {
            ++at;
        } else if (next == '[') {
            // Colours and conditions are skipped; [h], [mm] and [ss] are elapsed time.
            const auto end = code.find(']', at);
            const auto inside =
                std::string_view(code).substr(at + 1, end == std::string::npos ? 0 : end - at - 1);
            if (!inside.empty() && inside.find_first_not_of("hms") == std::string_view::npos) time = true;
            if (end == std::string::npos) break;
            at = end;
        } else if (code.compare(at, 5, "am/pm") == 0) {
            time = true;
            at += 4;
        } else if (code.compare(at, 3, "a/p") == 0) {
            time = true;
            at += 2;
        } else if (next == 'y' || next == 'd') {
            date = true;
        } else if (next == 'h' || next == 's') {
            time = true;
        } else if (next == 'm') {
            month_or_minute = true;
        }
    }
    // "m" is the month beside a day or year, and the minute beside an hour or second.
    if (month_or_minute && !time) date = true;
    if (date && time) return DateKind::date_time;
    if (date) return DateKind::date;
    if (time) return DateKind::time;
    return DateKind::none;
}

std::optional<std::string> day_number_text(double days, DateKind kind, bool from_1904) {
    using namespace std::chrono;
    constexpr double last_day = 2'958'465;  // 31 December 9999
    if (kind == DateKind::none || !std::isfinite(days) || days < 0 || days > last_day + 1)
        return std::nullopt;
    auto whole = static_cast<long>(std::floor(days));
    auto seconds = std::lround((days - static_cast<double>(whole)) * 86'400.0);
    if (seconds == 86'400) {
        ++whole;
        seconds = 0;
    }
    sys_days day{};
    if (from_1904)
        day = sys_days(1904y / January / 1) + std::chrono::days(whole);
    else if (whole >= 61 || whole == 0)
        // Day 60 is the 29 February 1900 that the first spreadsheets counted, so days after it are one off.
        day = sys_days(1899y / December / 30) + std::chrono::days(whole);
    else
        day = sys_days(1899y / December / 31) + std::chrono::days(whole);
    const year_month_day date(day);
    if (int(date.year()) > 9999) return std::nullopt;
    auto date_text =
        fmt::format("{:04}-{:02}-{:02}", int(date.year()), unsigned(date.month()), unsigned(date.day()));
    auto time_text = fmt::format("{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
    switch (kind) {
        case DateKind::date: return date_text;
        case DateKind::time: return time_text;
        case DateKind::date_time: return fmt::format("{} {}", date_text, time_text);
        case DateKind::none: break;
    }
    return std::nullopt;
}

}  // namespace bw
