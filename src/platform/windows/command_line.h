#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bw::native {

/// One argument quoted so that the C runtime's parser gives it back unchanged: in quotes when it is empty
/// or holds a space, tab or quote, with backslashes doubled where they come before a quote.
std::wstring quote_argument(std::wstring_view argument);

/// The program's path in quotes and the arguments, each quoted, joined by spaces.
std::wstring command_line(std::wstring_view program, const std::vector<std::wstring>& arguments);

}  // namespace bw::native
