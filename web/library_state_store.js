// The page's side of the state-file store of a web build (host/web/state_file_store.cpp), linked
// into every page's script as a JavaScript library: the one state text of the page kept in the
// browser's IndexedDB, so that it survives a reload. The functions are the C++ side's extern "C"
// ones; those that wait for the browser are listed in ASYNCIFY_IMPORTS.

mergeInto(LibraryManager.library, {
  // Defines Module.hurlbaneStateRun(mode, work): runs work(objectStore, resolve) in a transaction
  // of mode on the page's database and answers a promise of what work resolves, or of null when the
  // browser has no storage for the page. The database stays open between operations, but another
  // page of this origin may open it at a newer version (a newer build, another program): then this
  // connection is closed at once, so that page is not blocked, and the next operation opens the
  // database again at whatever version it has, adding the object store in a version of its own if
  // that version lacks it. A transaction on a connection closed meanwhile is tried once more on a
  // new one. An open that another page's connection blocks for blockedLimitMs fails.
  hurlbane_define_state_store: function(blockedLimitMs) {
    if (Module['hurlbaneStateRun']) return;
    var current = null;  // promise of the open database (or null), while one is open

    function request(version) {
      return new Promise(function(resolve) {
        var opening;
        try {
          opening = version ? indexedDB.open('hurlbane', version) : indexedDB.open('hurlbane');
        } catch (error) {
          resolve(null);
          return;
        }
        var settled = false;
        var timer = null;
        function settle(db) {
          if (timer !== null) clearTimeout(timer);
          if (settled) {
            if (db) db.close();  // opened after the wait was given up: let it go
            return;
          }
          settled = true;
          resolve(db);
        }
        opening.onupgradeneeded = function() {
          var db = opening.result;
          if (!db.objectStoreNames.contains('state')) db.createObjectStore('state');
        };
        opening.onsuccess = function() { settle(opening.result); };
        opening.onerror = function() { settle(null); };
        opening.onblocked = function() {
          if (timer === null) timer = setTimeout(function() { settle(null); }, blockedLimitMs);
        };
      });
    }

    async function open() {
      var db = await request(0);
      if (db && !db.objectStoreNames.contains('state')) {
        var version = db.version + 1;
        db.close();
        db = await request(version);
      }
      return db;
    }

    function database() {
      if (current) return current;
      var promise = open().then(function(db) {
        if (!db) {
          if (current === promise) current = null;
          return null;
        }
        db.onversionchange = function() {
          db.close();
          if (current === promise) current = null;
        };
        db.onclose = function() {
          if (current === promise) current = null;
        };
        return db;
      });
      current = promise;
      return promise;
    }

    function attempt(db, mode, work) {
      return new Promise(function(resolve) {
        var transaction = mode == 'readwrite' ? db.transaction('state', mode, {durability: 'strict'})
                                              : db.transaction('state', mode);
        work(transaction, resolve);
      });
    }

    Module['hurlbaneStateRun'] = async function(mode, work) {
      for (var tries = 0; tries < 2; ++tries) {
        var db = await database();
        if (!db) return null;
        try {
          return await attempt(db, mode, work);
        } catch (error) {
          // Closed under us (a version change): forget this connection and open another.
          current = null;
        }
      }
      return null;
    };
  },

  // Reads the page's state; answers its length, or -1 when there is none. Only a state of 1 to
  // maxBytes bytes is kept, in Module.hurlbaneLoaded, for hurlbane_take_fetched_state: a larger one
  // is not read, and nothing refers to it once this returns.
  hurlbane_fetch_state__deps: ['$Asyncify'],
  hurlbane_fetch_state: function(maxBytes) {
    return Asyncify.handleAsync(async function() {
      Module['hurlbaneLoaded'] = null;
      var bytes = await Module['hurlbaneStateRun']('readonly', function(transaction, resolve) {
        var request = transaction.objectStore('state').get(location.pathname);
        request.onsuccess = function() { resolve(request.result); };
        request.onerror = function() { resolve(null); };
      });
      if (!(bytes instanceof Uint8Array)) return -1;
      if (bytes.length > 0 && bytes.length <= maxBytes) Module['hurlbaneLoaded'] = bytes;
      return Math.min(bytes.length, 0x7FFFFFFF);
    });
  },

  // Copies the bytes hurlbane_fetch_state found into the buffer at destination, and lets them go.
  hurlbane_take_fetched_state: function(destination) {
    HEAPU8.set(Module['hurlbaneLoaded'], destination);
    Module['hurlbaneLoaded'] = null;
  },

  // Stores count bytes as the page's state; answers 0 once the write is durable, -1 on failure.
  hurlbane_store_state__deps: ['$Asyncify'],
  hurlbane_store_state: function(bytes, count) {
    return Asyncify.handleAsync(async function() {
      var copy = HEAPU8.slice(bytes, bytes + count);
      var result = await Module['hurlbaneStateRun']('readwrite', function(transaction, resolve) {
        transaction.objectStore('state').put(copy, location.pathname);
        transaction.oncomplete = function() { resolve(0); };
        transaction.onerror = function() { resolve(-1); };
        transaction.onabort = function() { resolve(-1); };
      });
      return result === 0 ? 0 : -1;
    });
  },
});
