// What both fault-seeking harnesses share: the seed and the number of
// sequences of a round (fixed for the suite, any from the environment), a
// random source per sequence that depends only on the seed, the control and
// the sequence's number, so that one sequence can be run again alone, and
// the shortening of a failing sequence to the fewest steps that still fail.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace harness {

// A round: QUILLA_FUZZ_SEED and QUILLA_FUZZ_COUNT override the suite's
// fixed seed and count; QUILLA_FUZZ_ONLY runs the one sequence of that
// number (as a failure report prints it); QUILLA_FUZZ_FAILURES is how many
// kinds of failure a round shortens and reports (3; further ones are
// counted); QUILLA_FUZZ_FIRST numbers the round's first sequence, so that a
// long run can go in pieces (long-run.sh) and keep its numbers.
struct TRound {
  std::uint32_t Seed = 0;
  int Count = 0;
  int Only = -1;
  int Failures = 3;
  int First = 0;
  int End() const { return First + Count; }
};

inline TRound RoundFromEnvironment(std::uint32_t DefaultSeed, int DefaultCount) {
  TRound r{DefaultSeed, DefaultCount, -1, 3, 0};
  if (const char* s = std::getenv("QUILLA_FUZZ_SEED"); s && *s) r.Seed = static_cast<std::uint32_t>(std::strtoul(s, nullptr, 0));
  if (const char* c = std::getenv("QUILLA_FUZZ_COUNT"); c && *c) r.Count = std::atoi(c);
  if (const char* o = std::getenv("QUILLA_FUZZ_ONLY"); o && *o) r.Only = std::atoi(o);
  if (const char* f = std::getenv("QUILLA_FUZZ_FAILURES"); f && *f) r.Failures = std::atoi(f);
  if (const char* f = std::getenv("QUILLA_FUZZ_FIRST"); f && *f) r.First = std::atoi(f);
  if (r.Only >= 0) {
    r.First = r.Only;
    r.Count = 1;
  }
  return r;
}

// The random source of one sequence: the same seed, name and number give
// the same keys on every run and every machine.
inline std::mt19937 SequenceRandom(std::uint32_t Seed, const std::string& Name, int Number) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : Name) h = (h ^ c) * 16777619u;
  std::seed_seq seq{Seed, h, static_cast<std::uint32_t>(Number)};
  return std::mt19937(seq);
}

// A small helper over a random source.
class TPick {
 public:
  explicit TPick(std::mt19937& Random) : FRandom(Random) {}
  int Below(int n) { return n > 0 ? static_cast<int>(FRandom() % static_cast<std::uint32_t>(n)) : 0; }
  bool Chance(int percent) { return Below(100) < percent; }
  template <class T>
  const T& One(const std::vector<T>& from) {
    return from[static_cast<std::size_t>(Below(static_cast<int>(from.size())))];
  }

 private:
  std::mt19937& FRandom;
};

// Shortens a failing sequence: removes ever smaller runs of steps while the
// rest still fails (delta debugging's complement pass, then single steps),
// so that what is printed holds only steps the failure needs. `Fails` runs a
// candidate from a fresh start. At most `Budget` runs are spent.
template <class Step>
std::vector<Step> Shorten(std::vector<Step> Failing, const std::function<bool(const std::vector<Step>&)>& Fails,
                          int Budget = 400) {
  std::size_t parts = 2;
  while (Failing.size() >= 2 && Budget > 0) {
    const std::size_t chunk = (Failing.size() + parts - 1) / parts;
    bool cut = false;
    for (std::size_t start = 0; start < Failing.size() && Budget > 0; start += chunk) {
      std::vector<Step> rest(Failing.begin(), Failing.begin() + static_cast<std::ptrdiff_t>(start));
      const std::size_t end = std::min(Failing.size(), start + chunk);
      rest.insert(rest.end(), Failing.begin() + static_cast<std::ptrdiff_t>(end), Failing.end());
      --Budget;
      if (!rest.empty() && Fails(rest)) {
        Failing = std::move(rest);
        parts = std::max<std::size_t>(parts - 1, 2);
        cut = true;
        break;
      }
    }
    if (cut) continue;
    if (chunk == 1) break;
    parts = std::min(Failing.size(), parts * 2);
  }
  return Failing;
}

// One line naming how to run a sequence again alone.
inline std::string RunAgain(const char* Program, const std::string& Filter, std::uint32_t Seed, int Number) {
  std::ostringstream s;
  s << "QUILLA_DISPLAY=headless QUILLA_FUZZ_SEED=" << Seed << " QUILLA_FUZZ_ONLY=" << Number << " " << Program
    << " --gtest_filter='" << Filter << "'";
  return s.str();
}

}  // namespace harness
