#include "platform/credentials.h"

#include "base/c_handle.h"
#include "platform/native.h"

#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace bw::native {
namespace {

using namespace std::chrono_literals;

/// A locked keyring waits on its password prompt without end.
constexpr auto store_patience = 10s;

const SecretSchema* schema() {
    static const SecretSchema brindlewharf_schema = [] {
        SecretSchema schema{};
        schema.name = "org.brindlewharf.Secret";
        schema.flags = SECRET_SCHEMA_NONE;
        schema.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        schema.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        schema.attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
        return schema;
    }();
    return &brindlewharf_schema;
}

/// Cancels one call of the store once its time is up.
class Deadline {
public:
    explicit Deadline(std::chrono::milliseconds patience) : cancellable_(g_cancellable_new()) {
        watcher_ = std::jthread([this, patience](const std::stop_token& stop) {
            std::unique_lock lock(mutex_);
            if (!wake_.wait_for(lock, stop, patience, [] { return false; })) {
                if (!stop.stop_requested()) g_cancellable_cancel(cancellable_.get());
            }
        });
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
    ~Deadline() {
        watcher_.request_stop();
        watcher_.join();
    }

    GCancellable* cancellable() const { return cancellable_.get(); }

private:
    CHandle<GCancellable, g_object_unref> cancellable_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::jthread watcher_;
};

std::string error_text(GError* error) {
    std::string text = error ? error->message : "the secret service did not answer";
    if (error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        text = "the secret service did not answer in time";
    if (error) g_error_free(error);
    return text;
}

/// The Secret Service through libsecret.
class SecretServiceCredentials final : public Credentials {
public:
    Result<std::optional<std::string>> read(std::string_view service, std::string_view account) override {
        const Deadline deadline(store_patience);
        GError* error = nullptr;
        const std::string service_text(service), account_text(account);
        gchar* const secret =
            secret_password_lookup_sync(schema(), deadline.cancellable(), &error, "service",
                                        service_text.c_str(), "account", account_text.c_str(), nullptr);
        if (error) return fail(error_text(error));
        if (!secret) return std::optional<std::string>{};
        std::string copy(secret);
        secret_password_free(secret);
        return std::optional<std::string>(std::move(copy));
    }

    Result<> write(std::string_view service, std::string_view account, std::string_view secret) override {
        const Deadline deadline(store_patience);
        GError* error = nullptr;
        const std::string service_text(service), account_text(account), secret_text(secret);
        const std::string label = fmt::format("{}:{}", service, account);
        const gboolean stored = secret_password_store_sync(
            schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret_text.c_str(), deadline.cancellable(),
            &error, "service", service_text.c_str(), "account", account_text.c_str(), nullptr);
        if (!stored || error) return fail(error_text(error));
        return {};
    }

    Result<bool> remove(std::string_view service, std::string_view account) override {
        const Deadline deadline(store_patience);
        GError* error = nullptr;
        const std::string service_text(service), account_text(account);
        const gboolean removed =
            secret_password_clear_sync(schema(), deadline.cancellable(), &error, "service",
                                       service_text.c_str(), "account", account_text.c_str(), nullptr);
        if (error) return fail(error_text(error));
        return removed != FALSE;
    }
};

}  // namespace

std::shared_ptr<Credentials> make_credentials() {
    return std::make_shared<SecretServiceCredentials>();
}

}  // namespace bw::native
