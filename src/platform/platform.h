#pragma once

#include <memory>

namespace bw {

class Autostart;
class ChildProcesses;
class Clipboard;
class Clock;
class Credentials;
class Dialogs;
class Files;
class Folders;
class Foreground;
class GraphicsAdapters;
class Images;
class InputHooks;
class Keystrokes;
class PdfText;
class Processes;
class Shell;
class UserLocale;
class WebSocket;

/// All that the core knows of the world outside. Start-up fills it with the real things, tests with fakes.
/// A service takes the few interfaces that it needs, never the whole.
struct Platform {
    std::shared_ptr<Autostart> autostart;
    std::shared_ptr<ChildProcesses> child_processes;
    std::shared_ptr<Clipboard> clipboard;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<Credentials> credentials;
    std::shared_ptr<Dialogs> dialogs;
    std::shared_ptr<Files> files;
    std::shared_ptr<Folders> folders;
    std::shared_ptr<Foreground> foreground;
    std::shared_ptr<GraphicsAdapters> graphics_adapters;
    std::shared_ptr<Images> images;
    std::shared_ptr<InputHooks> input_hooks;
    std::shared_ptr<Keystrokes> keystrokes;
    std::shared_ptr<PdfText> pdf_text;
    std::shared_ptr<Processes> processes;
    std::shared_ptr<Shell> shell;
    std::shared_ptr<UserLocale> user_locale;
    std::shared_ptr<WebSocket> web_socket;
};

}  // namespace bw
