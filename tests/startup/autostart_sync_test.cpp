#include "startup/autostart_sync.h"

#include "fakes/fake_autostart.h"
#include "support/captured_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bw {
namespace {

using Changes = std::vector<std::string>;

TEST(AutostartSync, TouchesStartAtLoginOnlyWhenItDiffersFromTheSetting) {
    for (const auto& [wanted, enabled, answers, expected] : {std::tuple{true, false, true, Changes{"enable"}},
                                                             {true, false, false, Changes{"enable"}},
                                                             {true, true, true, Changes{}},
                                                             {false, true, true, Changes{"disable"}},
                                                             {false, false, true, Changes{}},
                                                             {false, true, false, Changes{}}}) {
        FakeAutostart autostart;
        autostart.enabled = enabled;
        autostart.answers = answers;
        sync_autostart(autostart, wanted);
        EXPECT_EQ(autostart.changes(), expected) << wanted << enabled << answers;
    }
}

TEST(AutostartSync, AFailedChangeIsLoggedAndStartUpGoesOn) {
    FakeAutostart autostart;
    autostart.enabled = true;
    autostart.failure = "read-only folder";
    CapturedLog log;
    sync_autostart(autostart, false);
    EXPECT_THAT(log.text(), testing::HasSubstr("[setup] Failed to disable autostart: read-only folder"));
}

}  // namespace
}  // namespace bw
