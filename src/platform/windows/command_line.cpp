#include "platform/windows/command_line.h"

namespace bw::native {

std::wstring quote_argument(std::wstring_view argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos)
        return std::wstring(argument);
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count as escapes only before a quote.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // The closing quote follows, so trailing backslashes are doubled.
    quoted.append(backslashes * 2, L'\\');
    return quoted + L'"';
}

std::wstring command_line(std::wstring_view program, const std::vector<std::wstring>& arguments) {
    // The program's path is read without escapes and holds no quote; in quotes, no space splits it.
    std::wstring line = L"\"" + std::wstring(program) + L"\"";
    for (const auto& argument : arguments) line += L' ' + quote_argument(argument);
    return line;
}

}  // namespace bw::native
