#include "startup/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bw {
namespace {

TEST(Arguments, OnlyTheExactFlagMeansAStartAtLogin) {
    for (auto [argument, at_login] : {std::pair{"--minimized", true},
                                      {"--Minimized", false},
                                      {"--minimized=1", false},
                                      {"-minimized", false}}) {
        std::vector<std::string> texts{"/usr/bin/brindlewharf", "--other", argument};
        std::vector<char*> arguments;
        for (std::string& text : texts) arguments.push_back(text.data());
        EXPECT_EQ(started_at_login(arguments), at_login) << argument;
    }
}

}  // namespace
}  // namespace bw
