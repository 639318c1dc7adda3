#include "platform/credentials.h"

#include "platform/native.h"
#include "platform/windows/win32.h"

#include <wincred.h>

namespace bw::native {
namespace {

/// The system's limit, 5 * 512 bytes; the toolchain's header still has the older 512.
constexpr std::size_t max_secret_bytes = 2560;

/// Entries are generic credentials of the current user, named "<service>:<account>".
std::wstring target_of(std::string_view service, std::string_view account) {
    return widen(fmt::format("{}:{}", service, account));
}

/// The Credential Manager of the user's logon session.
class CredentialManager final : public Credentials {
public:
    Result<std::optional<std::string>> read(std::string_view service, std::string_view account) override {
        CREDENTIALW* credential = nullptr;
        if (!::CredReadW(target_of(service, account).c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_NOT_FOUND) return std::optional<std::string>{};
            return fail("the credential manager could not read the entry: {}", error_text(error));
        }
        std::string secret(reinterpret_cast<const char*>(credential->CredentialBlob),
                           credential->CredentialBlobSize);
        ::CredFree(credential);
        return std::optional<std::string>(std::move(secret));
    }

    Result<> write(std::string_view service, std::string_view account, std::string_view secret) override {
        // The store would refuse it, or keep only a part; a part of a key is no key.
        if (secret.size() > max_secret_bytes)
            return fail("the secret has {} bytes, and the credential manager keeps at most {}", secret.size(),
                        max_secret_bytes);
        std::wstring target = target_of(service, account);
        std::wstring user = widen(account);
        std::string blob(secret);
        CREDENTIALW credential{};
        credential.Type = CRED_TYPE_GENERIC;
        credential.TargetName = target.data();
        credential.UserName = user.data();
        credential.CredentialBlobSize = static_cast<DWORD>(blob.size());
        credential.CredentialBlob = reinterpret_cast<BYTE*>(blob.data());
        credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
        const BOOL stored = ::CredWriteW(&credential, 0);
        ::SecureZeroMemory(blob.data(), blob.size());
        if (!stored) return fail("the credential manager could not store the entry: {}", last_error_text());
        return {};
    }

    Result<bool> remove(std::string_view service, std::string_view account) override {
        if (::CredDeleteW(target_of(service, account).c_str(), CRED_TYPE_GENERIC, 0)) return true;
        const DWORD error = ::GetLastError();
        if (error == ERROR_NOT_FOUND) return false;
        return fail("the credential manager could not delete the entry: {}", error_text(error));
    }
};

}  // namespace

std::shared_ptr<Credentials> make_credentials() {
    return std::make_shared<CredentialManager>();
}

}  // namespace bw::native
