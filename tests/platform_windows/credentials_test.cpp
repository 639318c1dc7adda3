// The Credential Manager's own limit; what every store promises is in the contract tests.
#include "platform/credentials.h"

#include "platform/native.h"
#include "support/checks.h"

namespace bw {
namespace {

constexpr std::string_view service = "BrindlewharfTest";

TEST(WindowsCredentials, ASecretTooLongForTheStoreIsRefusedAndNeverCut) {
    const auto credentials = native::make_credentials();
    const std::string account = "long::api_key";
    const std::string longest(2560, 'k');
    ASSERT_OK(credentials->write(service, account, longest));
    EXPECT_EQ(credentials->read(service, account).value(), longest);

    EXPECT_THAT(error_of(credentials->write(service, account, longest + "k")),
                testing::HasSubstr("at most 2560"));
    // The entry that was there stays whole.
    EXPECT_EQ(credentials->read(service, account).value(), longest);
    EXPECT_TRUE(credentials->remove(service, account).value());
}

}  // namespace
}  // namespace bw
