// base/text.cpp needs utf8proc, which has no MinGW build here. The two of its functions that the file
// functions call come from the system instead, for this test program only.
#include "base/text.h"
#include "platform/windows/win32.h"

namespace bw {

bool is_valid_utf8(std::string_view bytes) {
    return bytes.empty() || ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                                  static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

std::string to_ascii_lower(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

}  // namespace bw
