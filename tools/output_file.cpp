#include "output_file.hpp"

#include "cli_error.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

namespace pelmcli {
namespace {

namespace fs = std::filesystem;

void WriteAll(std::FILE* file, std::string_view bytes, const std::string& name) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fflush(file) != 0) {
    throw CliError(name + ": cannot write: " + std::strerror(errno));
  }
}

// A new file beside the target that no other run can be writing.
std::FILE* CreateTemporary(const fs::path& target, fs::path& temporary) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = target;
    temporary += ".";
    temporary += std::to_string(random() % 1000000000);
    temporary += ".tmp";
    if (std::FILE* file = std::fopen(temporary.string().c_str(), "wbx")) return file;
    if (errno != EEXIST) break;
  }
  throw CliError(target.string() +
                 ": cannot create a temporary file beside it: " + std::strerror(errno));
}

// The file a chain of symbolic links ends in, whether or not it exists yet: that file is
// replaced, and the links stay.
fs::path LinkedFile(const std::string& target) {
  fs::path path = target;
  std::error_code error;
  for (int hop = 0; fs::is_symlink(fs::symlink_status(path, error)); ++hop) {
    const fs::path next = fs::read_symlink(path, error);
    if (hop == 40 || error) {
      throw CliError(target + ": cannot write: " + std::strerror(error ? error.value() : ELOOP));
    }
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return path;
}

void WriteInPlace(const std::string& target, std::string_view bytes) {
  std::FILE* file = std::fopen(target.c_str(), "wb");
  if (!file) throw CliError(target + ": cannot write: " + std::strerror(errno));
  try {
    WriteAll(file, bytes, target);
  } catch (...) {
    std::fclose(file);
    throw;
  }
  if (std::fclose(file) != 0) throw CliError(target + ": cannot write: " + std::strerror(errno));
}

}  // namespace

void WriteOutput(const std::string& target, std::string_view bytes) {
  if (target.empty() || target == "-") {
    WriteAll(stdout, bytes, "standard output");
    return;
  }
  std::error_code ignored;
  const fs::file_status status = fs::status(target, ignored);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    // A device or a pipe leaves no file half-written, and a rename would put a file in its place.
    WriteInPlace(target, bytes);
    return;
  }
  fs::path temporary;
  const fs::path replaced = LinkedFile(target);
  std::FILE* file = CreateTemporary(replaced, temporary);
  try {
    WriteAll(file, bytes, target);
  } catch (...) {
    std::fclose(file);
    fs::remove(temporary, ignored);
    throw;
  }
  std::error_code error;
  if (std::fclose(file) != 0) error.assign(errno, std::generic_category());
  // The message replaces the file's content, not who may read it.
  if (!error && fs::is_regular_file(status)) {
    fs::permissions(temporary, status.permissions(), error);
  }
  if (!error) fs::rename(temporary, replaced, error);
  if (error) {
    fs::remove(temporary, ignored);
    throw CliError(target + ": cannot write: " + error.message());
  }
}

}  // namespace pelmcli
