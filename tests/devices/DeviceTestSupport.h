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

  template <class Fn>
  Fn Get(const char* name) const {
    return reinterpret_cast<Fn>(dlsym(handle_, name));
  }
  bool Exports(const char* name) const { return dlsym(handle_, name) != nullptr; }

 private:
  fs::path path_;
  void* handle_ = nullptr;
};

}  // namespace devtest
