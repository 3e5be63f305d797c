/*
 * Makes a uniquely named folder with mkdtemp, which fills in the name in place, and keeps an empty
 * path as the sign of no folder.
 */
#include "tests/support/temporary_folder.h"

#include <unistd.h>

#include <system_error>

TemporaryFolder::TemporaryFolder(const std::string& label) {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) return;
  std::string pattern = (base / ("hurlbane-" + label + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

bool TemporaryFolder::Enter() {
  if (path_.empty()) return false;
  std::error_code error;
  std::filesystem::path current = std::filesystem::current_path(error);
  if (error) return false;
  std::filesystem::current_path(path_, error);
  if (error) return false;
  // Entering twice keeps the first saved directory, so Leave returns to where the test began.
  if (previous_.empty()) previous_ = current;
  return true;
}

bool TemporaryFolder::Leave() {
  if (previous_.empty()) return true;
  std::error_code error;
  std::filesystem::current_path(previous_, error);
  if (error) return false;
  previous_.clear();
  return true;
}

bool TemporaryFolder::Remove() {
  // Leaves before deleting, so the working directory is not removed underfoot; a failed Leave
  // still makes the result false.
  const bool left = Leave();
  if (path_.empty()) return left;
  std::error_code error;
  std::filesystem::remove_all(path_, error);
  if (error) return false;
  path_.clear();
  return left;
}
