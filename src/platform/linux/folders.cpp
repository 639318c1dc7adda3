#include "platform/folders.h"

#include "base/text.h"
#include "platform/native.h"

#include <cstdlib>
#include <system_error>

namespace bw::native {
namespace {

/// The XDG rules ignore a relative path in any of these variables.
std::optional<Path> folder_in_variable(const char* name) {
    const char* const value = std::getenv(name);
    if (!value || !Path(value).is_absolute()) return std::nullopt;
    return value;
}

std::optional<Path> xdg_folder(const char* variable, const char* below_home) {
    if (auto folder = folder_in_variable(variable)) return folder;
    return folder_in_variable("HOME").transform([&](const Path& home) { return home / below_home; });
}

std::optional<Path> config_folder() {
    return xdg_folder("XDG_CONFIG_HOME", ".config");
}

/// Its name depends on the user's language, and is kept in user-dirs.dirs.
std::optional<Path> desktop_folder() {
    const auto home = folder_in_variable("HOME");
    const auto config = config_folder();
    if (!home || !config) return std::nullopt;

    constexpr std::string_view entry = "XDG_DESKTOP_DIR=\"";
    const auto listing = read_text_file(*config / "user-dirs.dirs", 64 << 10).value_or("");
    for (const auto line : split_lines(listing)) {
        if (!line.starts_with(entry)) continue;
        const auto quoted = split(line.substr(entry.size()), '"').front();
        if (auto folder = to_path(replace_all(quoted, "$HOME", to_text(*home))); folder.is_absolute())
            return folder;
    }
    return *home / "Desktop";
}

std::optional<Path> program_folder() {
    std::error_code error;
    auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return program.parent_path();
}

class XdgFolders final : public Folders {
public:
    std::optional<Path> find(KnownFolder folder) override {
        switch (folder) {
            case KnownFolder::profile: return folder_in_variable("HOME");
            case KnownFolder::desktop: return desktop_folder();
            case KnownFolder::local_app_data: return xdg_folder("XDG_DATA_HOME", ".local/share");
            case KnownFolder::roaming_app_data: return config_folder();
            case KnownFolder::temporary: return folder_in_variable("TMPDIR").value_or("/tmp");
            case KnownFolder::program: return program_folder();
        }
        return std::nullopt;
    }
};

}  // namespace

std::shared_ptr<Folders> make_folders() {
    return std::make_shared<XdgFolders>();
}

}  // namespace bw::native
