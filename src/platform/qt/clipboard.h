#pragma once

#include <memory>

namespace bw {

class Clipboard;

/// The clipboard through Qt. Make it on the GUI thread once the application exists; it may then be
/// called from any thread, and each call runs on the GUI thread, which also serves our clipboard to others.
std::shared_ptr<Clipboard> make_qt_clipboard();

}  // namespace bw
