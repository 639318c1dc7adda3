#pragma once

#include "base/text.h"
#include "locale/locale_key.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace bw {

using TextTable = std::map<std::string, std::string, std::less<>>;

/// Every text of the interface in English, built on first use.
const TextTable& builtin_en_strings();

/// The English text of `key` with its placeholders filled; an unknown key gives "[key]".
/// The core's own messages are always English: translations reach only the front end.
std::string translate(std::string_view key, Placeholders values = {});

inline std::string translate_key(LocaleKey key, Placeholders values = {}) {
    return translate(locale_key_str(key), values);
}

}  // namespace bw
