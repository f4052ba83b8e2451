// Readers tried as a hostile user would: inputs made from a good file of the
// fixtures by flipping bits, writing boundary values, cutting, repeating and
// dropping pieces. A reader must come back with a result or with the
// platform's exception carrying a message; any other exception fails the
// test, a crash or a sanitizer report ends it, and a hang runs into the
// test's time limit. Inputs are made from a fixed seed, so that a failure
// comes back on the next run; the failing input is also saved next to the
// test's scratch folder.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>

namespace fuzz {

// The bytes of a file under the fixtures folder.
std::string ReadFixture(const std::string& relative);

// Makes damaged copies of a good input.
class TMutator {
 public:
  explicit TMutator(std::uint32_t seed) : FRandom(seed) {}
  std::string Mutate(const std::string& good);

 private:
  std::size_t Below(std::size_t n) { return n ? static_cast<std::size_t>(FRandom() % n) : 0; }
  std::mt19937 FRandom;
};

// Gives `read` the good input, every cut of it (at most 1,500 of them,
// evenly spread) and `count` mutations; it stops early after `seconds`.
void Run(const std::string& name, const std::string& good, const std::function<void(const std::string&)>& read,
         int count = 2000, double seconds = 4);

}  // namespace fuzz
