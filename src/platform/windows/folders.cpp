#include "platform/folders.h"

#include "platform/native.h"
#include "platform/windows/win32.h"

#include <knownfolders.h>
#include <shlobj.h>

namespace bw::native {
namespace {

std::optional<Path> known_folder(REFKNOWNFOLDERID id) {
    wchar_t* path = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path);
    std::optional<Path> folder;
    if (SUCCEEDED(result) && path && *path) folder = Path(path);
    ::CoTaskMemFree(path);
    return folder;
}

std::optional<Path> temporary_folder() {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH) return std::nullopt;
    return Path(std::wstring(buffer, length)).parent_path();
}

std::optional<Path> program_folder() {
    return program_path().transform([](const std::wstring& program) { return Path(program).parent_path(); });
}

class WindowsFolders final : public Folders {
public:
    std::optional<Path> find(KnownFolder folder) override {
        switch (folder) {
            case KnownFolder::profile: return known_folder(FOLDERID_Profile);
            case KnownFolder::desktop: return known_folder(FOLDERID_Desktop);
            case KnownFolder::local_app_data: return known_folder(FOLDERID_LocalAppData);
            case KnownFolder::roaming_app_data: return known_folder(FOLDERID_RoamingAppData);
            case KnownFolder::temporary: return temporary_folder();
            case KnownFolder::program: return program_folder();
        }
        return std::nullopt;
    }
};

}  // namespace

std::shared_ptr<Folders> make_folders() {
    return std::make_shared<WindowsFolders>();
}

}  // namespace bw::native
