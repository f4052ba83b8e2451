/*
 * Damages a good input in repeatable ways and turns what a reader throws into test failures,
 * unless it is a platform exception with a message. The input goes to the reader whole, then cut
 * short, then mutated. One random generator serves all mutations of a run, so each depends on the
 * draws before it.
 */
#include "TestTmpDir.h"
#include "FuzzSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "rtl/SysUtils.h"

namespace fuzz {

// A file that won't open fails the test without ending it and yields an empty string, which Run
// then refuses.
std::string ReadFixture(const std::string& relative) {
  std::ifstream f(std::string(QUILLA_TEST_DATA) + "/" + relative, std::ios::binary);
  EXPECT_TRUE(f) << relative;
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Applies one to four edits, each on the result of the last. An edit may empty the string, so
// later ones test for that or work at position 0.
std::string TMutator::Mutate(const std::string& good) {
  static const std::uint32_t k32[] = {0, 1, 0x7FFF, 0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};
  static const std::uint16_t k16[] = {0, 1, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFFFF};
  static const char kText[] = {'\0', '\n', '\r', '\t', '"', '\'', '[', ']', '=', '{', '}', '\\', '<', '>', '&', ';', '#'};
  std::string s = good;
  int steps = 1 + static_cast<int>(Below(4));
  for (int i = 0; i < steps; ++i) {
    std::size_t at = Below(s.size());
    switch (Below(9)) {
      case 0:
        if (!s.empty()) s[at] = static_cast<char>(s[at] ^ (1 << Below(8)));
        break;
      case 1:
        if (!s.empty()) s[at] = static_cast<char>("\x00\x01\x7F\x80\xFF"[Below(5)]);
        break;
      case 2:
        // Values go in low byte first, 0x8000 as 00 80; an edit too near the end is skipped.
        if (at + 2 <= s.size()) {
          std::uint16_t v = k16[Below(std::size(k16))];
          s[at] = static_cast<char>(v);
          s[at + 1] = static_cast<char>(v >> 8);
        }
        break;
      case 3:
        if (at + 4 <= s.size()) {
          std::uint32_t v = k32[Below(std::size(k32))];
          for (int k = 0; k < 4; ++k) s[at + k] = static_cast<char>(v >> (8 * k));
        }
        break;
      case 4: s.erase(at, 1 + Below(32)); break;
      case 5:
        // Caps growth by repetition: a 100-byte input is no longer extended here from 464 bytes
        // on.
        if (s.size() < 4 * good.size() + 64) s.insert(at, s.substr(Below(s.size()), 1 + Below(64)));
        break;
      case 6: {
        std::string noise(1 + Below(16), '\0');
        for (char& c : noise) c = static_cast<char>(FRandom());
        s.insert(at, noise);
        break;
      }
      case 7: s.resize(at); break;
      default:
        if (!s.empty()) s[at] = kText[Below(sizeof kText)];
        break;
    }
  }
  return s;
}

void Run(const std::string& name, const std::string& good, const std::function<void(const std::string&)>& read,
         int count, double seconds) {
  ASSERT_FALSE(good.empty()) << name;
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int failures = 0;
  auto attempt = [&](const std::string& input, const std::string& how) {
    String problem;
    try {
      read(input);
    } catch (const Exception& e) {
      if (e.Message.empty()) problem = e.ClassName() + " without a message";
    } catch (const std::exception& e) {
      problem = String("a foreign exception: ") + e.what();
    } catch (...) {
      problem = "an unknown exception";
    }
    // A normal return and an exception with a message both end here.
    if (problem.empty()) return;
    String path = String(QUILLA_TEST_TMP) + "/" + name + "-failure-" + IntToStr(failures) + ".bin";
    std::ofstream(path, std::ios::binary).write(input.data(), static_cast<std::streamsize>(input.size()));
    ADD_FAILURE() << name << " (" << how << ") raised " << problem << "; input saved as " << path;
    ++failures;
  };
  attempt(good, "good input");
  // Rounding up keeps the cuts within 1,500: 1,499 bytes give step 1 and 1,499 cuts, 3,000 bytes
  // give step 3 and 1,000.
  std::size_t step = good.size() / 1500 + 1;
  for (std::size_t n = 0; n < good.size() && failures < 5; n += step) attempt(good.substr(0, n), "cut at " + std::to_string(n));
  TMutator mutator(0x5EED0000u + static_cast<std::uint32_t>(std::hash<std::string>()(name) & 0xFFFF));
  // The clock is read between mutations, so it cannot interrupt a read that hangs. Five failures
  // also end the loop.
  for (int i = 0; i < count && failures < 5 && std::chrono::steady_clock::now() < until; ++i)
    attempt(mutator.Mutate(good), "mutation " + std::to_string(i));
}

}  // namespace fuzz
