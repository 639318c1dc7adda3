#pragma once

#include "base/guarded.h"
#include "platform/clipboard.h"

#include <optional>
#include <string>

namespace bw {

/// A clipboard of text only. A test can make the next writes fail.
class FakeClipboard final : public Clipboard {
public:
    Result<std::string> read_text() override { return text_.copy().value_or(""); }

    Result<> write_text(std::string_view text) override {
        TRY(refusal());
        *text_.lock() = std::string(text);
        return {};
    }

    Result<> clear() override {
        TRY(refusal());
        text_.lock()->reset();
        return {};
    }

    /// Nothing once the clipboard is empty.
    std::optional<std::string> text() { return text_.copy(); }

    /// Makes every later write fail with `error`; the empty text lets them succeed again.
    void fail_writes(std::string error) { *refusal_.lock() = std::move(error); }

private:
    Result<> refusal() {
        auto error = refusal_.copy();
        if (error.empty()) return {};
        return fail(std::move(error));
    }

    Guarded<std::optional<std::string>> text_{"Clipboard"};
    Guarded<std::string> refusal_{"Clipboard refusal"};
};

}  // namespace bw
