// The state-file store of a web build (host/platform.h): the one state text kept
// in the browser's IndexedDB, so that it survives a reload.
//
// Each page (its path on the server) has a state of its own, as each program has the state file of
// its working directory. The text is stored as the bytes the desktop writes to its state file
// (EncodeText). The main loop waits for the browser (Asyncify) in both operations: a save answers
// 0 only once the browser has reported the text stored on disk. Another page of the same origin
// opening the database at a newer version does not stop the saves: see
// web/library_state_store.js, the page's side of the store.
#include "host/platform.h"

#include "host/regular_file.h"
#include "runtime/text_codec.h"

#include <cstdio>
#include <vector>

namespace {

constexpr int kSaveCannotWrite = -1;

// How long an open of the database waits while another page's connection blocks a version
// change before the operation fails (-1, or no state); the next operation tries again.
constexpr int kBlockedLimitMs = 3000;

}  // namespace

// The page's side, web/library_state_store.js. The fetch and the store wait for the browser.
extern "C" {
void hurlbane_define_state_store(int blockedLimitMs);
int hurlbane_fetch_state(double maxBytes);
void hurlbane_take_fetched_state(unsigned char* destination);
int hurlbane_store_state(const unsigned char* bytes, int count);
}

String LoadStateText() {
  hurlbane_define_state_store(kBlockedLimitMs);
  int length = hurlbane_fetch_state(static_cast<double>(MaxFileBytes(FileKind::Text)));
  if (length <= 0 || static_cast<uint64_t>(length) > MaxFileBytes(FileKind::Text)) return String();
  std::vector<unsigned char> bytes(length);
  hurlbane_take_fetched_state(bytes.data());
  return DecodeText(bytes.data(), length);
}

int SaveStateText(String state) {
  if (!TextFitsFileKind(state, FileKind::Text)) return kSaveCannotWrite;
  hurlbane_define_state_store(kBlockedLimitMs);
  std::vector<unsigned char> bytes = EncodeText(state);
  int result = hurlbane_store_state(bytes.data(), static_cast<int>(bytes.size()));
  return result == 0 ? 0 : kSaveCannotWrite;
}
