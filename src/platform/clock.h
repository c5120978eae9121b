#pragma once
// The program's clock and random generator, injectable so that logs and
// random line choices are repeatable in tests.

#include <cstdint>
#include <random>
#include <string>

namespace quorrin {

struct LocalTime {
  int year = 2000;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() const = 0;
};

class SystemClock : public Clock {
 public:
  LocalTime Now() const override;
};

class FixedClock : public Clock {
 public:
  explicit FixedClock(LocalTime time) : time_(time) {}
  LocalTime Now() const override { return time_; }
  void Set(LocalTime time) { time_ = time; }

 private:
  LocalTime time_;
};

// Date and time as the event logs write them: "2026-12-16 09:05:03".
std::string FormatDateTime(const LocalTime& time);

// The random generator of the engine (generic line choices, script random
// numbers). Seeded once at start-up from the clock, or with a fixed seed.
//
// A seed gives the same numbers on every platform and standard library, so
// that recorded walks replay alike everywhere: the generator is std::mt19937,
// whose outputs the C++ standard fixes, and Below maps them itself rather
// than through std::uniform_int_distribution, whose mapping each library
// chooses (see Below).
class Random {
 public:
  explicit Random(std::uint32_t seed = 1) : engine_(seed) {}
  void Seed(std::uint32_t seed) { engine_.seed(seed); }
  // A number from 0 to bound - 1, uniformly; bound must be at least 1. It is
  // v % bound for the generator's next output v, except that outputs of
  // 2^32 - 2^32 % bound and above (the incomplete last round of the modulo,
  // never met for small bounds) are passed over for the next one.
  int Below(int bound);

 private:
  std::mt19937 engine_;
};

}  // namespace quorrin
