// The state-file store of a web build (host/state_file_store.h): the one state text kept
// in the browser's IndexedDB, so that it survives a reload.
//
// Each page (its path on the server) has a state of its own, as each program has the state file of
// its working directory. The text is stored as the bytes the desktop writes to its state file
// (EncodeText). The main loop waits for the browser (Asyncify) in both operations: a save answers
// 0 only once the browser has reported the text stored on disk.
#include "host/state_file_store.h"

#include "host/regular_file.h"
#include "runtime/text_codec.h"

#include <emscripten.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kSaveCannotWrite = -1;

// Opens the database, with its one object store, and keeps it open for the page's life.
// Answers a promise of the database, or of null when the browser has no storage for the page.
EM_JS(void, defineStateStore, (), {
  if (Module['hurlbaneStateDb']) return;
  Module['hurlbaneStateDb'] = new Promise(function(resolve) {
    var request;
    try {
      request = indexedDB.open('hurlbane', 1);
    } catch (error) {
      resolve(null);
      return;
    }
    request.onupgradeneeded = function() { request.result.createObjectStore('state'); };
    request.onsuccess = function() { resolve(request.result); };
    request.onerror = function() { resolve(null); };
    request.onblocked = function() { resolve(null); };
  });
});

// Reads the page's state into Module.hurlbaneLoaded; answers its length, or -1 when there is none.
EM_ASYNC_JS(int, fetchState, (), {
  Module['hurlbaneLoaded'] = null;
  var db = await Module['hurlbaneStateDb'];
  if (!db) return -1;
  var bytes = await new Promise(function(resolve) {
    try {
      var request = db.transaction('state', 'readonly').objectStore('state')
                      .get(location.pathname);
      request.onsuccess = function() { resolve(request.result); };
      request.onerror = function() { resolve(null); };
    } catch (error) {
      resolve(null);
    }
  });
  if (!(bytes instanceof Uint8Array)) return -1;
  Module['hurlbaneLoaded'] = bytes;
  return bytes.length;
});

// Copies the bytes fetchState found into the buffer at destination, and lets them go.
EM_JS(void, takeFetchedState, (unsigned char* destination), {
  HEAPU8.set(Module['hurlbaneLoaded'], destination);
  Module['hurlbaneLoaded'] = null;
});

// Stores count bytes as the page's state; answers 0 once the write is durable, -1 on failure.
EM_ASYNC_JS(int, storeState, (const unsigned char* bytes, int count), {
  var copy = HEAPU8.slice(bytes, bytes + count);
  var db = await Module['hurlbaneStateDb'];
  if (!db) return -1;
  return await new Promise(function(resolve) {
    try {
      var transaction = db.transaction('state', 'readwrite', {durability: 'strict'});
      transaction.objectStore('state').put(copy, location.pathname);
      transaction.oncomplete = function() { resolve(0); };
      transaction.onerror = function() { resolve(-1); };
      transaction.onabort = function() { resolve(-1); };
    } catch (error) {
      resolve(-1);
    }
  });
});

}  // namespace

String LoadStateText() {
  defineStateStore();
  int length = fetchState();
  if (length <= 0 || static_cast<uint64_t>(length) > MaxFileBytes(FileKind::Text)) return String();
  std::vector<unsigned char> bytes(length);
  takeFetchedState(bytes.data());
  return DecodeText(bytes.data(), length);
}

int SaveStateText(String state) {
  if (!TextFitsFileKind(state, FileKind::Text)) return kSaveCannotWrite;
  defineStateStore();
  std::vector<unsigned char> bytes = EncodeText(state);
  int result = storeState(bytes.data(), static_cast<int>(bytes.size()));
  return result == 0 ? 0 : kSaveCannotWrite;
}
