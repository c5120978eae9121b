/*
 * Reads the system's local time, formats times for the logs, and draws evenly spread random
 * numbers from the engine's raw 32-bit outputs.
 */
#include "platform/clock.h"

#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace quorrin {

LocalTime SystemClock::Now() const {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
#ifdef _WIN32
  localtime_s(&parts, &now);
#else
  localtime_r(&now, &parts);
#endif
  // The C library counts years from 1900 and months from 0, so 126 and 11 become 2026 and 12.
  return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                   parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

std::string FormatDateTime(const LocalTime& time) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day,
                time.hour, time.minute, time.second);
  return text;
}

int Random::Below(int bound) {
  if (bound < 1) throw std::invalid_argument("Random::Below needs a bound of at least 1");
  constexpr std::uint64_t kOutputs = std::uint64_t{1} << 32;
  const auto count = static_cast<std::uint64_t>(bound);
  // For bound 10 the remainder is 6, so the six outputs from 4294967290 up are redrawn; keeping
  // them would favour 0 to 5.
  const std::uint64_t limit = kOutputs - kOutputs % count;
  for (;;) {
    const std::uint64_t value = engine_();
    if (value < limit) return static_cast<int>(value % count);
  }
}

}  // namespace quorrin
