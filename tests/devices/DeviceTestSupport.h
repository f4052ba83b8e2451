// Helpers for the device-library tests: each test copies the library under
// test into its own LibaryDir with its own ini, so libraries and settings
// never leak between tests.
#pragma once

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include "../WaitLimit.h"

namespace devtest {

namespace fs = std::filesystem;

inline fs::path FreshFolder(const std::string& name) {
  fs::path dir = fs::path(QUILLA_TEST_TMP) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

inline void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A library opened from a private copy; closed when the object goes.
// A library's entry point whose every call is bounded by the tests' wait
// limit (TWaitBound): a close, a read or a write that never returns makes
// the test fail naming the entry point, instead of hanging it.
template <class Fn>
class Bounded;
template <class R, class... A>
class Bounded<R (*)(A...)> {
 public:
  Bounded() = default;
  Bounded(R (*f)(A...), const char* name) : F(f), Name(name) {}
  R operator()(A... a) const {
    const TWaitBound bound(std::string("the device library's ") + Name);
    return F(a...);
  }
  explicit operator bool() const { return F != nullptr; }

 private:
  R (*F)(A...) = nullptr;
  const char* Name = "";
};

class Library {
 public:
  Library(const fs::path& original, const fs::path& folder) {
    fs::create_directories(folder);
    path_ = folder / original.filename();
    fs::copy_file(original, path_, fs::copy_options::overwrite_existing);
    handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) throw std::runtime_error(dlerror());
  }
  ~Library() {
    if (handle_) dlclose(handle_);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // An entry point, called under the tests' wait limit (Bounded).
  template <class Fn>
  Bounded<Fn> Get(const char* name) const {
    return Bounded<Fn>(reinterpret_cast<Fn>(dlsym(handle_, name)), name);
  }
  bool Exports(const char* name) const { return dlsym(handle_, name) != nullptr; }

 private:
  fs::path path_;
  void* handle_ = nullptr;
};

}  // namespace devtest
