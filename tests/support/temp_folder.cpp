#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace quorrin::testing {

TempFolder::TempFolder() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  // The shared temporary folder may hold anything, even a folder of this
  // name: only a folder made here is taken. Its path is canonical, so that
  // paths the tests put together compare equal to those the code resolves.
  const std::filesystem::path shared =
      std::filesystem::weakly_canonical(std::filesystem::temp_directory_path());
  do {
    path_ = shared / ("quorrin-test-" + std::to_string(random()));
  } while (!std::filesystem::create_directory(path_));
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::Write(std::string_view name, std::string_view bytes) const {
  std::filesystem::path file = path_ / name;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file;
}

std::string TempFolder::Read(std::string_view name) const { return ReadFile(path_ / name); }

std::string TempFolder::ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  EXPECT_TRUE(in.good()) << "missing " << file;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace quorrin::testing
