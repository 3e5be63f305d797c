// A fresh folder for one test under the system's temporary directory, removed with everything in
// it when the object goes. Programs open their data files relative to the working directory, so a
// test usually enters the folder too; the previous working directory comes back at the end.
#pragma once

#include <filesystem>
#include <string>

class TemporaryFolder {
 public:
  // Makes <temporary directory>/hurlbane-<label>-XXXXXX.
  explicit TemporaryFolder(const std::string& label);
  // Leaves the folder if it was entered, then removes it.
  ~TemporaryFolder() { Remove(); }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  // False when the folder could not be made; Path() is empty then.
  bool Created() const { return !path_.empty(); }
  const std::filesystem::path& Path() const { return path_; }

  // Makes the folder the working directory; false when it cannot.
  bool Enter();
  // Puts back the working directory Enter replaced; true when there is none to put back.
  bool Leave();
  // Leaves the folder if it was entered and removes it with its contents; true when both worked
  // (or it was removed already).
  bool Remove();

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};
