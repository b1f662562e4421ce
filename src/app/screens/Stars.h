#pragma once
// How a finish earns its stars: three for a clean find, one less for each
// hint and for every three mistakes, and never fewer than one.

#include <string>

namespace app::screens {

inline constexpr int kMistakesPerStar = 3;

int StarsFor(int mistakes, int hints);
/// The rule in words, for the result card.
std::string StarRule();
/// Game time as the player reads it: "0:31", "12:05".
std::string ClockText(double seconds);

}  // namespace app::screens
