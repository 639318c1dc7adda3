// What the Linux and the Windows side both promise of the system's store of secrets.
#include "platform/credentials.h"
#include "platform/native.h"
#include "support/checks.h"

namespace bw {
namespace {

constexpr std::string_view service = "BrindlewharfContract";

TEST(Credentials, AnEntryIsStoredReadReplacedAndDeleted) {
    const auto credentials = native::make_credentials();
    const std::string account = "connection-1::api_key";
    ASSERT_OK(credentials->write(service, account, "sk-ünï-日本"));
    EXPECT_EQ(credentials->read(service, account).value(), "sk-ünï-日本");
    // Another account of the service is another entry.
    EXPECT_EQ(credentials->read(service, "connection-2::api_key").value(), std::nullopt);

    ASSERT_OK(credentials->write(service, account, "second"));
    EXPECT_EQ(credentials->read(service, account).value(), "second");

    EXPECT_TRUE(credentials->remove(service, account).value());
    EXPECT_FALSE(credentials->remove(service, account).value());
    EXPECT_EQ(credentials->read(service, account).value(), std::nullopt);
}

}  // namespace
}  // namespace bw
