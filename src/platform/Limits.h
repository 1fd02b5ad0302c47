#pragma once

namespace corvane {

// Lengths, in characters, of the settings values the document state keeps.
inline constexpr int kFaceLength = 20;
inline constexpr int kToolPathLength = 255;

} // namespace corvane
