#include "platform/files.h"

#include "base/log.h"
#include "platform/native.h"
#include "platform/windows/win32.h"

#include <aclapi.h>

#include <vector>

namespace bw::native {
namespace {

/// The security identifier of the user that runs this process.
Result<std::vector<std::byte>> current_user() {
    HANDLE raw = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) return fail(last_error_text());
    const Handle token(raw);
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<std::byte> user(size);
    if (!::GetTokenInformation(token.get(), TokenUser, user.data(), size, &size))
        return fail(last_error_text());
    return user;
}

/// Replaces the file's access list with one entry, full access for the current user, and stops it
/// inheriting the folder's entries.
Result<> restrict_to_owner(HANDLE file) {
    TRY_ASSIGN(auto user, current_user());
    EXPLICIT_ACCESSW access{};
    access.grfAccessPermissions = GENERIC_ALL;
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = NO_INHERITANCE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_USER;
    access.Trustee.ptstrName = static_cast<LPWSTR>(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
    PACL list = nullptr;
    if (const DWORD error = ::SetEntriesInAclW(1, &access, nullptr, &list); error != ERROR_SUCCESS)
        return fail(error_text(error));
    const DWORD error = ::SetSecurityInfo(file, SE_FILE_OBJECT,
                                          DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                          nullptr, nullptr, list, nullptr);
    ::LocalFree(list);
    if (error != ERROR_SUCCESS) return fail(error_text(error));
    return {};
}

Result<> write_all(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) return fail(last_error_text());
        bytes.remove_prefix(written);
    }
    return {};
}

Result<> write_owner_only(const Path& path, std::string_view bytes, DWORD disposition, DWORD flags) {
    const Handle file = file_handle(::CreateFileW(path.c_str(), GENERIC_WRITE | WRITE_DAC, 0, nullptr,
                                                  disposition, FILE_ATTRIBUTE_NORMAL | flags, nullptr));
    if (!file) return fail(last_error_text());
    // Set on the open file, so that a file that was already there loses its old entries too.
    if (auto restricted = restrict_to_owner(file.get()); !restricted)
        log::warn("Could not restrict file permissions on {}: {}. File may be readable by other users.",
                  to_text(path), restricted.error());
    TRY(write_all(file.get(), bytes));
    if (!::FlushFileBuffers(file.get())) return fail(last_error_text());
    return {};
}

class WindowsFiles final : public Files {
public:
    Result<> write_private(const Path& path, std::string_view bytes) override {
        return write_owner_only(path, bytes, CREATE_ALWAYS, 0);
    }

    Result<> create_private(const Path& path, std::string_view bytes) override {
        // A link that is there already makes CREATE_NEW fail; the flag keeps the handle off any link.
        return write_owner_only(path, bytes, CREATE_NEW, FILE_FLAG_OPEN_REPARSE_POINT);
    }
};

}  // namespace

std::shared_ptr<Files> make_files() {
    return std::make_shared<WindowsFiles>();
}

}  // namespace bw::native
