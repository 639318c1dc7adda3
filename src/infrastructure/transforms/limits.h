#pragma once

#include <cstddef>

namespace bw {

/// The most text that a transform or an AI run takes in, in bytes.
inline constexpr std::size_t max_transform_input = 600'000;

/// Nesting deeper than this in a document is refused rather than walked.
inline constexpr std::size_t max_document_depth = 256;

}  // namespace bw
