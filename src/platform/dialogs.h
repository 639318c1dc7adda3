#pragma once

#include "base/file_io.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

/// The system's own dialogs for choosing a file. Each waits for the user: call it from a task, never from
/// the GUI thread, and hold no lock across it.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    /// Where the user wants a new file, proposing `proposed_name` and offering files of `extension` under
    /// the label `filter_name`. Nothing when the user cancels.
    virtual Result<std::optional<Path>> choose_save_file(std::string_view proposed_name,
                                                         std::string_view filter_name,
                                                         std::string_view extension) = 0;

    /// One existing file that the user picks among files of `extensions` (no dots), offered under
    /// `filter_name`, in a dialog titled `title` (the system's own title when empty). Nothing when the user
    /// cancels. A side without such a dialog refuses.
    virtual Result<std::optional<Path>> choose_open_file(std::string_view /*title*/,
                                                         std::string_view /*filter_name*/,
                                                         const std::vector<std::string>& /*extensions*/) {
        return fail("There is no dialog here to choose a file to open");
    }

    /// A folder the user picks. Nothing when the user cancels.
    virtual Result<std::optional<Path>> choose_folder() = 0;

    /// Existing files the user picks, any number, offering those with one of `extensions` (no dots) under
    /// the label `filter_name`. None when the user cancels.
    virtual Result<std::vector<Path>> choose_open_files(std::string_view filter_name,
                                                        const std::vector<std::string>& extensions) = 0;
};

namespace qt {
/// On Qt's file dialogs. Make it on the GUI thread once the application exists; each call then shows its
/// dialog on the GUI thread and waits for the user there.
std::shared_ptr<Dialogs> make_dialogs();
}  // namespace qt

}  // namespace bw
