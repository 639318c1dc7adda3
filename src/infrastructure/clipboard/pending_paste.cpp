#include "infrastructure/clipboard/pending_paste.h"

#include <utility>

namespace bw {

void PendingPasteStore::set(PendingPaste paste) {
    ++generation_;
    const std::scoped_lock lock(mutex_);
    paste_ = std::move(paste);
}

std::optional<PendingPaste> PendingPasteStore::take() {
    ++generation_;
    const std::scoped_lock lock(mutex_);
    return std::exchange(paste_, std::nullopt);
}

}  // namespace bw
