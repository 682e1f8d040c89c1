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

}  // namespace

void WriteOutput(const std::string& target, std::string_view bytes) {
  if (target.empty() || target == "-") {
    WriteAll(stdout, bytes, "standard output");
    return;
  }
  fs::path temporary;
  std::FILE* file = CreateTemporary(target, temporary);
  try {
    WriteAll(file, bytes, target);
  } catch (...) {
    std::fclose(file);
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw;
  }
  std::error_code error;
  if (std::fclose(file) != 0) error.assign(errno, std::generic_category());
  if (!error) fs::rename(temporary, target, error);
  if (error) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw CliError(target + ": cannot write: " + error.message());
  }
}

}  // namespace pelmcli
