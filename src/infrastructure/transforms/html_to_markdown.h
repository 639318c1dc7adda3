#pragma once

#include "base/result.h"

#include <string>
#include <string_view>

namespace bw {

/// Markdown for an HTML text, such as a copied part of a web page. Script, style and comments are left
/// out, other unknown tags leave their text. Nesting deeper than `max_document_depth` is an error.
Result<std::string> html_to_markdown(std::string_view html);

}  // namespace bw
