#pragma once

#include "base/result.h"

#include <string>
#include <string_view>

namespace bw {

/// The text as JSON indented by two spaces. The first form that fits is taken: JSON itself, XML, INI,
/// CSV or TSV, else the list of the non-blank lines. Values taken from other forms stay strings.
Result<std::string> text_to_json(std::string_view text);

}  // namespace bw
