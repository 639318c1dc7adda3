/*
 * Converts wall time to Unix counts, RFC 3339 text and patterned text, and parses RFC 3339 back.
 * Both patterned forms reduce the time to whole seconds and share one formatter; the RFC 3339
 * writer adds the fraction itself.
 */
#include "base/dates.h"

#include <fmt/chrono.h>
#include <re2/re2.h>

#include <iomanip>
#include <sstream>

namespace bw {
namespace {

namespace chrono = std::chrono;

std::string format_calendar(const std::tm& calendar, const char* pattern) {
    std::ostringstream text;
    // The classic locale keeps names and digits independent of the program's global locale.
    text.imbue(std::locale::classic());
    text << std::put_time(&calendar, pattern);
    return text.str();
}

/// `zone` is "Z" or "+hh:mm".
chrono::minutes zone_offset(const std::string& zone) {
    if (zone.size() == 1) return {};
    // "+05:30" gives 5 hours and 30 minutes, so 330 minutes.
    const auto size =
        chrono::hours(std::stoi(zone.substr(1, 2))) + chrono::minutes(std::stoi(zone.substr(4)));
    return zone.front() == '-' ? -size : size;
}

}  // namespace

std::int64_t unix_seconds(WallTime time) {
    // Rounds down rather than towards zero: half a second before the epoch is -1, not 0.
    return chrono::floor<chrono::seconds>(time.time_since_epoch()).count();
}

std::int64_t unix_millis(WallTime time) {
    return chrono::floor<chrono::milliseconds>(time.time_since_epoch()).count();
}

std::string to_rfc3339(WallTime time) {
    // Flooring keeps the fraction from 0 to 999999 even before the epoch; digits below a
    // microsecond are dropped.
    const auto fraction = chrono::floor<chrono::microseconds>(time - chrono::floor<chrono::seconds>(time));
    return fmt::format("{}.{:06}+00:00", format_utc(time, "%Y-%m-%dT%H:%M:%S"), fraction.count());
}

std::optional<WallTime> parse_rfc3339(std::string_view text) {
    static const RE2 form(R"((\d{4})-(\d\d)-(\d\d)[Tt ]([01]\d|2[0-3]):([0-5]\d):([0-5]\d|60))"
                          R"((?:\.(\d+))?([Zz]|[+-](?:[01]\d|2[0-3]):[0-5]\d))");
    int year = 0;
    unsigned month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::string fraction, zone;
    if (!RE2::FullMatch(text, form, &year, &month, &day, &hour, &minute, &second, &fraction, &zone))
        return std::nullopt;

    // The pattern admits any two digits for month and day, so this refuses dates such as 30
    // February.
    const auto date = chrono::year(year) / chrono::month(month) / chrono::day(day);
    if (!date.ok()) return std::nullopt;
    // Pads or cuts to nine digits: "5" becomes "500000000", of which six digits are microseconds
    // and three nanoseconds.
    fraction.resize(9, '0');
    // The offset is subtracted to reach UTC: 12:00+02:00 is 10:00. A second of 60 rolls over into
    // the next minute.
    const auto time = chrono::sys_days(date) + chrono::hours(hour) + chrono::minutes(minute) +
                      chrono::seconds(second) + chrono::microseconds(std::stoi(fraction.substr(0, 6))) -
                      zone_offset(zone);

    // A clock that counts nanoseconds spans only a few centuries.
    constexpr auto latest =
        chrono::floor<chrono::microseconds>(WallTime::duration::max()) - chrono::seconds(1);
    // The test runs in microseconds, before the cast could overflow. The second held back in
    // `latest` leaves room for the nanoseconds added last.
    if (chrono::abs(time.time_since_epoch()) > latest) return std::nullopt;
    return chrono::time_point_cast<WallTime::duration>(time) +
           chrono::duration_cast<WallTime::duration>(chrono::nanoseconds(std::stoi(fraction.substr(6))));
}

std::string format_utc(WallTime time, const char* pattern) {
    return format_calendar(fmt::gmtime(static_cast<std::time_t>(unix_seconds(time))), pattern);
}

std::string format_local(WallTime time, const char* pattern) {
    return format_calendar(fmt::localtime(static_cast<std::time_t>(unix_seconds(time))), pattern);
}

}  // namespace bw
