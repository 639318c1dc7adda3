#pragma once

// Keys sent without our mark, so that the program takes them for the user's.
#include "platform/windows/win32.h"

namespace bw {

inline void user_key(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    ::SendInput(1, &input, sizeof input);
}

inline void user_types(WORD key) {
    user_key(key, false);
    user_key(key, true);
}

}  // namespace bw
