/*
 * Checks that secrets are saved, read, inherited and deleted through a credential store, here a
 * fake whose entries the test can inspect. The log is captured as well, because it may name a
 * connection and category but not a secret.
 */
#include "infrastructure/secrets/secret_store.h"

#include "fakes/fake_credentials.h"
#include "support/captured_log.h"
#include "support/checks.h"

namespace bw {
namespace {

TEST(SecretStore, KeepsOneEntryPerConnectionAndCategoryAndLogsNoSecret) {
    const auto credentials = std::make_shared<FakeCredentials>();
    SecretStore store(credentials);
    CapturedLog log;

    ASSERT_OK(store.store_secret("conn-1", api_key_secret, "sk-live-value-1"));
    ASSERT_OK(store.store_secret("conn-1", custom_fields_secret, R"({"token":"field-value-2"})"));
    // The entry's name joins connection and category, so two categories of one connection don't
    // overwrite each other.
    EXPECT_EQ(credentials->entries().at("Brindlewharf/conn-1::api_key"), "sk-live-value-1");
    EXPECT_EQ(store.read_secret("conn-1", api_key_secret), "sk-live-value-1");
    EXPECT_EQ(resolve_api_key(store, "child", std::string("conn-1")), "sk-live-value-1")
        << "a child uses its parent's";
    // With neither an own key nor a parent, the result is empty.
    EXPECT_EQ(resolve_api_key(store, "child", std::nullopt), std::nullopt);

    store.delete_secret("conn-1", api_key_secret);
    // A second deletion finds nothing and is only logged.
    store.delete_secret("conn-1", api_key_secret);
    EXPECT_EQ(store.read_secret("conn-1", api_key_secret), std::nullopt);
    EXPECT_THAT(log.text(), testing::HasSubstr("Secret deleted: connection=conn-1, category=api_key"));
    EXPECT_THAT(log.text(), testing::HasSubstr("Secret not found for deletion: conn-1::api_key"));
    // Both stored secrets contain "value-", so one check covers them.
    EXPECT_THAT(log.text(), testing::Not(testing::HasSubstr("value-")));
}

TEST(SecretStore, WithoutAStoreSavingFailsAndNothingFallsBack) {
    const auto credentials = std::make_shared<FakeCredentials>();
    credentials->set_unreachable(true);
    SecretStore store(credentials);
    EXPECT_EQ(error_of(store.store_secret("conn-1", api_key_secret, "sk-live")),
              "Failed to store secret: The name org.freedesktop.secrets was not provided by any service");
    EXPECT_EQ(store.read_secret("conn-1", api_key_secret), std::nullopt);
    // Made reachable again before looking, to show that nothing was saved meanwhile.
    credentials->set_unreachable(false);
    EXPECT_TRUE(credentials->entries().empty());
}

}  // namespace
}  // namespace bw
