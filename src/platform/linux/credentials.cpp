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

bool timed_out(const GError* error) {
    return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) != FALSE;
}

std::string error_text(GError* error) {
    std::string text = error ? error->message : "the secret service did not answer";
    if (error && timed_out(error)) text = "the secret service did not answer in time";
    if (error) g_error_free(error);
    return text;
}

/// Makes one call of the store, `call(cancellable, error)`, within its time. libsecret keeps one connection
/// to the keyring for the whole process, with a session that ends with the keyring's daemon and is never
/// opened again. So after a failure other than a time-out, the connection is dropped and the call made once
/// more: a keyring that was started again serves at once.
template <class Call>
auto call_store(Call call, GError*& error) {
    const auto attempt = [&] {
        const Deadline deadline(store_patience);
        return call(deadline.cancellable(), &error);
    };
    auto value = attempt();
    if (error && !timed_out(error)) {
        g_clear_error(&error);
        secret_service_disconnect();
        value = attempt();
    }
    return value;
}

/// The Secret Service through libsecret.
class SecretServiceCredentials final : public Credentials {
public:
    Result<std::optional<std::string>> read(std::string_view service, std::string_view account) override {
        GError* error = nullptr;
        const std::string service_text(service), account_text(account);
        gchar* const secret = call_store(
            [&](GCancellable* cancellable, GError** failure) {
                return secret_password_lookup_sync(schema(), cancellable, failure, "service",
                                                   service_text.c_str(), "account", account_text.c_str(),
                                                   nullptr);
            },
            error);
        if (error) return fail(error_text(error));
        if (!secret) return std::optional<std::string>{};
        std::string copy(secret);
        secret_password_free(secret);
        return std::optional<std::string>(std::move(copy));
    }

    Result<> write(std::string_view service, std::string_view account, std::string_view secret) override {
        GError* error = nullptr;
        const std::string service_text(service), account_text(account), secret_text(secret);
        const std::string label = fmt::format("{}:{}", service, account);
        const gboolean stored = call_store(
            [&](GCancellable* cancellable, GError** failure) {
                return secret_password_store_sync(
                    schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret_text.c_str(), cancellable,
                    failure, "service", service_text.c_str(), "account", account_text.c_str(), nullptr);
            },
            error);
        if (!stored || error) return fail(error_text(error));
        return {};
    }

    Result<bool> remove(std::string_view service, std::string_view account) override {
        GError* error = nullptr;
        const std::string service_text(service), account_text(account);
        const gboolean removed = call_store(
            [&](GCancellable* cancellable, GError** failure) {
                return secret_password_clear_sync(schema(), cancellable, failure, "service",
                                                  service_text.c_str(), "account", account_text.c_str(),
                                                  nullptr);
            },
            error);
        if (error) return fail(error_text(error));
        return removed != FALSE;
    }
};

}  // namespace

std::shared_ptr<Credentials> make_credentials() {
    return std::make_shared<SecretServiceCredentials>();
}

}  // namespace bw::native
