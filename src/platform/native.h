#pragma once

#include <memory>

namespace bw {

class Autostart;
class ChildProcesses;
class Clipboard;
class Credentials;
class Files;
class Folders;
class Foreground;
class GraphicsAdapters;
class InputHooks;
class Keystrokes;
class Processes;
class UserLocale;

/// The operating system's side of the interfaces. platform/linux and platform/windows each define
/// all of these, and the build links one of the two.
namespace native {

std::shared_ptr<Autostart> make_autostart();
std::shared_ptr<ChildProcesses> make_child_processes();
std::shared_ptr<Credentials> make_credentials();
std::shared_ptr<Files> make_files();
std::shared_ptr<Folders> make_folders();
std::shared_ptr<Foreground> make_foreground();
std::shared_ptr<GraphicsAdapters> make_graphics_adapters();
/// The hooks and the keystrokes share one device, which tells our own keys from the user's.
std::shared_ptr<InputHooks> make_input_hooks();
std::shared_ptr<Keystrokes> make_keystrokes();
std::shared_ptr<Processes> make_processes();
std::shared_ptr<UserLocale> make_user_locale();

#ifdef _WIN32
/// Callable from any thread. Elsewhere the clipboard is the toolkit's, whose GUI thread also serves our
/// copies to other programs.
std::shared_ptr<Clipboard> make_clipboard();
#endif

}  // namespace native
}  // namespace bw
