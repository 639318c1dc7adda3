#include "platform/autostart.h"

#include "base/text.h"
#include "platform/folders.h"
#include "platform/native.h"

#include <filesystem>
#include <system_error>

namespace bw::native {
namespace {

/// Quoted as the desktop entry rules ask of an argument of Exec.
std::string quoted_argument(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

/// An XDG autostart entry, which the desktop reads at login.
class XdgAutostart final : public Autostart {
public:
    explicit XdgAutostart(std::optional<Path> config) {
        if (config) entry_ = *config / "autostart" / "brindlewharf.desktop";
    }

    Result<bool> is_enabled() override {
        TRY_ASSIGN(const Path entry, entry_path());
        return path_exists(entry);
    }

    Result<> enable() override {
        TRY_ASSIGN(const Path entry, entry_path());
        std::error_code error;
        const Path program = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error) return fail("cannot find the program: {}", error.message());
        TRY(create_folders(entry.parent_path()));
        return write_file(entry, fmt::format("[Desktop Entry]\n"
                                             "Type=Application\n"
                                             "Name=Brindlewharf\n"
                                             "Exec={} --minimized\n"
                                             "Terminal=false\n"
                                             "X-GNOME-Autostart-enabled=true\n",
                                             quoted_argument(to_text(program))));
    }

    Result<> disable() override {
        TRY_ASSIGN(const Path entry, entry_path());
        std::error_code error;
        std::filesystem::remove(entry, error);
        if (error) return fail("cannot remove {}: {}", to_text(entry), error.message());
        return {};
    }

private:
    Result<Path> entry_path() const {
        if (entry_.empty()) return fail("no configuration folder (HOME is not set)");
        return entry_;
    }

    Path entry_;
};

}  // namespace

std::shared_ptr<Autostart> make_autostart() {
    return std::make_shared<XdgAutostart>(make_folders()->find(KnownFolder::roaming_app_data));
}

}  // namespace bw::native
