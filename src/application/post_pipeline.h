#pragma once

#include "application/pipeline/pipeline_context.h"
#include "base/result.h"
#include "infrastructure/clipboard/clipboard_handle.h"

#include <cstdint>
#include <optional>

/// The output stage of a run: record it, deliver its result, and show it.
namespace bw {

struct AppState;
struct PendingPaste;

/// How long a held-back result waits for its paste trigger.
inline constexpr std::uint32_t pending_paste_timeout_secs = 30;

/// Records the run, then pastes, copies or holds back its result as the context asks, then shows the
/// result overlay where the action wants one. `backup` is what the clipboard held before the run, put
/// back after a paste. Blocks through the delivery waits: call it from a task.
Result<> post_pipeline(AppState& state, const PipelineContext& context,
                       std::optional<ClipboardBackup> backup);

/// Ends a held-back result whose time ran out, unless another has taken its place since `generation`:
/// the trigger goes, the overlay hides, and the clipboard is left as it is.
void expire_pending_paste(AppState& state, std::uint64_t generation);

/// Pastes a held-back result now: writes it again, since the user may have copied something meanwhile,
/// presses Ctrl+V (and Enter), then puts back what the clipboard held. A result that cannot be written
/// is not pasted.
Result<> paste_pending(AppState& state, const PendingPaste& pending);

}  // namespace bw
