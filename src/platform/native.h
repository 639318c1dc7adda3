#pragma once

#include <memory>

namespace bw {

class Autostart;
class ChildProcesses;
class Credentials;
class Files;
class Folders;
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
std::shared_ptr<Processes> make_processes();
std::shared_ptr<UserLocale> make_user_locale();

}  // namespace native
}  // namespace bw
