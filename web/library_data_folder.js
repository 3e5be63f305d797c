// The page's data folder: the files its build packed (web/pack_data.py), fetched before the
// program starts (web/data_folder_pre.js.in) and read as the folder /data, which is all of the
// file system a page has. These are the calls the engine makes on it, read-only: opening a data
// file, its size and kind, reading and seeking, closing (host/regular_file.cpp), and asking
// whether a folder exists and what the working directory is (host/data_folder.cpp, "/").
//
// A path is resolved as the page's file system always resolved it: from "/" when relative, "."
// and ".." taken by the text alone (".." never above "/"), then followed folder by folder.
mergeInto(LibraryManager.library, {
  $DataFolder: {
    // Open files by descriptor number (0 to 2 are the standard streams): {node, position}.
    open: [],

    // The node a path names, or a negative error number. A node is a folder ({entries: Map}) or
    // a file ({offset, size} in Module.hurlbaneDataFolder.bytes).
    find: function(path) {
      if (path === '') return -{{{ cDefine('ENOENT') }}};
      var names = [];
      path.split('/').forEach(function(name) {
        if (name === '..') names.pop();
        else if (name !== '' && name !== '.') names.push(name);
      });
      // A program linked without a page's pack has an empty file system.
      var folder = Module['hurlbaneDataFolder'];
      if (!folder) return -{{{ cDefine('ENOENT') }}};
      var node = folder.root;
      for (var i = 0; i < names.length; ++i) {
        if (!node.entries) return -{{{ cDefine('ENOTDIR') }}};
        node = node.entries.get(names[i]);
        if (!node) return -{{{ cDefine('ENOENT') }}};
      }
      return node;
    },

    // Fills the struct stat at buf for a node: its kind and size; nothing else is kept.
    stat: function(node, buf) {
      if (typeof node == 'number') return node;
      HEAPU8.fill(0, buf, buf + {{{ C_STRUCTS.stat.__size__ }}});
      var mode = node.entries ? {{{ cDefine('S_IFDIR') }}} | 0x1ED : {{{ cDefine('S_IFREG') }}} | 0x1B6;
      {{{ makeSetValue('buf', C_STRUCTS.stat.st_mode, 'mode', 'i32') }}};
      {{{ makeSetValue('buf', C_STRUCTS.stat.st_nlink, '1', 'i32') }}};
      {{{ makeSetValue('buf', C_STRUCTS.stat.st_size, 'node.entries ? 4096 : node.size', 'i64') }}};
      {{{ makeSetValue('buf', C_STRUCTS.stat.st_blksize, '4096', 'i32') }}};
      return 0;
    },
  },

  __syscall_open__deps: ['$DataFolder'],
  __syscall_open: function(path, flags, varargs) {
    if ((flags & {{{ cDefine('O_ACCMODE') }}}) !== {{{ cDefine('O_RDONLY') }}} ||
        (flags & {{{ cDefine('O_CREAT') }}})) {
      return -{{{ cDefine('EROFS') }}};
    }
    var node = DataFolder.find(UTF8ToString(path));
    if (typeof node == 'number') return node;
    if ((flags & {{{ cDefine('O_DIRECTORY') }}}) && !node.entries) {
      return -{{{ cDefine('ENOTDIR') }}};
    }
    var fd = 3;
    while (DataFolder.open[fd]) ++fd;
    DataFolder.open[fd] = {node: node, position: 0};
    return fd;
  },

  __syscall_fstat64__deps: ['$DataFolder'],
  __syscall_fstat64: function(fd, buf) {
    var file = DataFolder.open[fd];
    return file ? DataFolder.stat(file.node, buf) : -{{{ cDefine('EBADF') }}};
  },

  __syscall_stat64__deps: ['$DataFolder'],
  __syscall_stat64: function(path, buf) {
    return DataFolder.stat(DataFolder.find(UTF8ToString(path)), buf);
  },

  __syscall_lstat64__deps: ['$DataFolder'],
  __syscall_lstat64: function(path, buf) {
    return DataFolder.stat(DataFolder.find(UTF8ToString(path)), buf);
  },

  __syscall_fstatat64__deps: ['$DataFolder', '__syscall_fstat64'],
  __syscall_fstatat64: function(dirfd, path, buf, flags) {
    var name = UTF8ToString(path);
    if (name === '' && (flags & {{{ cDefine('AT_EMPTY_PATH') }}})) {
      return ___syscall_fstat64(dirfd, buf);
    }
    if (name[0] !== '/' && dirfd !== {{{ cDefine('AT_FDCWD') }}}) {
      return -{{{ cDefine('EBADF') }}};
    }
    return DataFolder.stat(DataFolder.find(name), buf);
  },

  __syscall_getcwd: function(buf, size) {
    if (size === 0) return -{{{ cDefine('EINVAL') }}};
    if (size < 2) return -{{{ cDefine('ERANGE') }}};
    stringToUTF8('/', buf, size);
    return buf;
  },

  // The WASI calls on descriptors return their error numbers positive.
  fd_read__deps: ['$DataFolder'],
  fd_read: function(fd, iov, iovcnt, pnum) {
    var file = DataFolder.open[fd];
    if (!file) return {{{ cDefine('EBADF') }}};
    var node = file.node;
    if (node.entries) return {{{ cDefine('EISDIR') }}};
    var bytes = Module['hurlbaneDataFolder'].bytes;
    var total = 0;
    for (var i = 0; i < iovcnt; ++i) {
      var at = {{{ makeGetValue('iov', C_STRUCTS.iovec.iov_base, 'i32') }}};
      var length = {{{ makeGetValue('iov', C_STRUCTS.iovec.iov_len, 'i32') }}} >>> 0;
      iov += {{{ C_STRUCTS.iovec.__size__ }}};
      var count = Math.max(0, Math.min(length, node.size - file.position));
      var from = node.offset + file.position;
      HEAPU8.set(bytes.subarray(from, from + count), at);
      file.position += count;
      total += count;
      if (count < length) break;
    }
    {{{ makeSetValue('pnum', 0, 'total', 'i32') }}};
    return 0;
  },

  fd_seek__deps: ['$DataFolder'],
  fd_seek: function(fd, {{{ defineI64Param('offset') }}}, whence, newOffset) {
    {{{ receiveI64ParamAsI32s('offset') }}}
    var file = DataFolder.open[fd];
    if (!file) return {{{ cDefine('ESPIPE') }}};
    var offset = offset_high * 0x100000000 + (offset_low >>> 0);
    var base = whence === {{{ cDefine('SEEK_SET') }}} ? 0 :
               whence === {{{ cDefine('SEEK_CUR') }}} ? file.position :
               whence === {{{ cDefine('SEEK_END') }}} ? (file.node.entries ? 0 : file.node.size) :
               NaN;
    var position = base + offset;
    if (!(position >= 0) || position > Number.MAX_SAFE_INTEGER) return {{{ cDefine('EINVAL') }}};
    file.position = position;
    {{{ makeSetValue('newOffset', '0', 'position', 'i64') }}};
    return 0;
  },

  fd_close__deps: ['$DataFolder'],
  fd_close: function(fd) {
    if (DataFolder.open[fd]) {
      DataFolder.open[fd] = null;
      return 0;
    }
    // The standard streams have nothing to close.
    return fd >= 0 && fd <= 2 ? 0 : {{{ cDefine('EBADF') }}};
  },
});
