/*
 * Turns a finish's mistakes, hints and time into stars and display text, without keeping any
 * state.
 */
#include "app/screens/Stars.h"

#include <algorithm>
#include <cmath>

namespace app::screens {

int StarsFor(int mistakes, int hints) {
  // Whole division: five mistakes cost one star, and one hint more leaves a single star.
  const int lost = std::max(hints, 0) + std::max(mistakes, 0) / kMistakesPerStar;
  return 3 - std::min(lost, 2);
}

std::string StarRule() { return "Each hint, and every 3 mistakes, cost a star"; }

std::string ClockText(double seconds) {
  // Negative, infinite and NaN times read "0:00"; fractions are dropped, so 75.9 reads "1:15".
  const long whole = seconds > 0 && std::isfinite(seconds) ? static_cast<long>(seconds) : 0;
  const long minutes = whole / 60;
  const long rest = whole % 60;
  return std::to_string(minutes) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
}

}  // namespace app::screens
