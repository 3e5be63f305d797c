// Call stack of a runtime error: the capture with the unwinder into a fixed buffer, and the
// lookup of names and lines with elfutils' libdwfl, from local files only.
#include "host/platform.h"

#include "host/call_stack_format.h"
#include "host/desktop/error_call_stack.h"
#include "runtime/runtime_error.h"

#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/ucontext.h>
#include <unistd.h>
#include <unwind.h>

#include <cerrno>
#include <cinttypes>
#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Frames kept, innermost first: an application's frames sit under about a dozen of the main
// loop's, so 64 shows them all; a runaway recursion shows its innermost 64. The bound keeps the
// walk short in the fault handler.
constexpr int kMaxErrorFrames = kCallStackMaxFrames;

// The C start-up code below main tells nothing: its frames are not written. (main itself may have
// no frame of its own when it ends in a tail call.)
constexpr char kOutermostSymbol[] = "main";
constexpr const char* kStartUpSymbolPrefixes[] = {"__libc_start", "_start"};

// A template-heavy name can run to a megabyte. Names longer than this many columns keep their
// head and their tail (where the function's own name and its parameters are) around "...".
constexpr size_t kMaxNameColumns = 200;
constexpr size_t kNameTailColumns = 77;
constexpr char kNameCut[] = "...";

// One written line of the stack: the name (cut to kMaxNameColumns), the file name and the rest.
constexpr size_t kLineBytes = 1024 + kMaxNameColumns;

// The modules of the C++ runtime support, whose frames above a std::terminate report (the
// terminate handler's callers, the throw, a sanitizer's interception of it) say nothing about
// where the exception came from.
constexpr const char* kRuntimeSupportModules[] = {"/libstdc++", "/libgcc_s", "/libasan",
                                                  "/libubsan"};

// The captured frames: for each, an address inside the instruction being executed (the faulting
// one, or the call a return address follows), so that its line is the line of that instruction.
// Written only by the captures, on the thread of the guarded code.
// Room for the frames above the erring one too (the capture's, RaiseError's or the fault handler's
// and the kernel's signal frame), which are dropped after the walk.
constexpr int kMaxFramesAbove = 8;
uintptr_t errorFrames[kMaxErrorFrames + kMaxFramesAbove];
int errorFrameCount;
bool errorFramesCut;  // the stack went on beyond kMaxErrorFrames

// What else a fault's capture found, for the lines around the frames.
bool pcOutsideCode;     // the program counter was no code: the frames start at its caller
uintptr_t faultPc;      // that program counter
bool captureAbandoned;  // a fault inside the walk ended it: the outer frames are unknown
// The frames WriteKeptCallStack has written so far; read by WriteRestOfCallStackWithoutNames
// from a signal handler.
volatile int framesWritten;

struct Walk {
  bool inFaultHandler;
  int firstOfError;           // the index in errorFrames of the erring frame; -1 until it is met
  bool firstIsReturnAddress;  // the erring frame's address is a return address (see below)
};

// The frames above the erring one when RaiseError calls the capture: the capture itself and
// RaiseError.
constexpr int kRaiseFramesAbove = 2;

_Unwind_Reason_Code onFrame(_Unwind_Context* context, void* data) {
  auto* walk = static_cast<Walk*>(data);
  int beforeInstruction = 0;
  uintptr_t address = _Unwind_GetIPInfo(context, &beforeInstruction);
  if (address == 0)
    return _URC_END_OF_STACK;
  // The frame a signal interrupted holds the faulting instruction's own address; every other
  // frame holds a return address, the instruction after its call. A capture that started the
  // interrupted frame at its caller's return address says so.
  bool erring = walk->inFaultHandler && beforeInstruction != 0 && walk->firstOfError < 0;
  if (erring)
    walk->firstOfError = errorFrameCount;
  if (beforeInstruction == 0 || (erring && walk->firstIsReturnAddress))
    address -= 1;
  if (errorFrameCount == kMaxErrorFrames + kMaxFramesAbove) {
    errorFramesCut = true;
    return _URC_END_OF_STACK;
  }
  errorFrames[errorFrameCount++] = address;
  return _URC_NO_REASON;
}

// Drops the frames above the erring one and keeps at most kMaxErrorFrames. A walk that never met
// the erring frame keeps them all rather than none.
void keepFramesFrom(const Walk& walk) {
  int first = walk.firstOfError < 0 ? 0 : walk.firstOfError;
  if (first > errorFrameCount)
    first = errorFrameCount;
  std::memmove(errorFrames, errorFrames + first, (errorFrameCount - first) * sizeof errorFrames[0]);
  errorFrameCount -= first;
  if (errorFrameCount > kMaxErrorFrames) {
    errorFrameCount = kMaxErrorFrames;
    errorFramesCut = true;
  }
}

void forgetKeptStack() {
  errorFrameCount = 0;
  errorFramesCut = false;
  pcOutsideCode = false;
  faultPc = 0;
  captureAbandoned = false;
  framesWritten = 0;
}

// errorStackCapture: walks the stack into errorFrames and drops the frames above the erring one.
void captureCallStack(bool inFaultHandler) {
  forgetKeptStack();
  Walk walk = {inFaultHandler, inFaultHandler ? -1 : kRaiseFramesAbove, false};
  _Unwind_Backtrace(onFrame, &walk);
  keepFramesFrom(walk);
}

// Armed when this file is linked, which program entry's call of WriteRuntimeErrorReport ensures.
const bool captureArmed = (errorStackCapture = captureCallStack, true);

// -----------------------------------------------------------------------------------------------
// The process's mappings, read from /proc/self/maps without allocating

struct Mapping {
  uintptr_t start;
  uintptr_t end;
  uintptr_t offset;  // of start in the mapped file
  bool executable;
  char path[256];  // cut to fit; empty for anonymous memory
};

// Reads a hexadecimal number at *text and moves past it.
uintptr_t readHex(const char** text) {
  uintptr_t value = 0;
  for (;; ++*text) {
    char c = **text;
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0)
      return value;
    value = value * 16 + static_cast<uintptr_t>(digit);
  }
}

void skipField(const char** text) {
  while (**text != ' ' && **text != '\0')
    ++*text;
  while (**text == ' ')
    ++*text;
}

// One line of the maps file: "start-end perms offset device inode   path".
bool parseMapping(const char* line, Mapping* mapping) {
  const char* text = line;
  mapping->start = readHex(&text);
  if (*text++ != '-')
    return false;
  mapping->end = readHex(&text);
  if (*text++ != ' ' || std::strlen(text) < 4)
    return false;
  mapping->executable = text[2] == 'x';
  skipField(&text);
  mapping->offset = readHex(&text);
  while (*text == ' ')
    ++text;
  skipField(&text);  // device
  skipField(&text);  // inode
  size_t length = std::strlen(text);
  if (length >= sizeof mapping->path)
    length = sizeof mapping->path - 1;
  std::memcpy(mapping->path, text, length);
  mapping->path[length] = '\0';
  return true;
}

// The mapping that holds address; false when none does or the file cannot be read.
bool findMapping(uintptr_t address, Mapping* found) {
  int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  char chunk[4096];
  char line[sizeof found->path + 128];
  size_t lineLength = 0;
  bool hit = false;
  ssize_t got;
  while (!hit && (got = read(fd, chunk, sizeof chunk)) > 0) {
    for (ssize_t i = 0; i < got && !hit; ++i) {
      if (chunk[i] != '\n') {
        if (lineLength < sizeof line - 1)
          line[lineLength++] = chunk[i];
        continue;
      }
      line[lineLength] = '\0';
      lineLength = 0;
      hit = parseMapping(line, found) && address >= found->start && address < found->end;
    }
  }
  close(fd);
  return hit;
}

bool isCode(uintptr_t address) {
  Mapping mapping;
  return findMapping(address, &mapping) && mapping.executable;
}

bool isRuntimeSupportCode(uintptr_t address) {
  Mapping mapping;
  if (!findMapping(address, &mapping))
    return false;
  for (const char* module : kRuntimeSupportModules) {
    if (std::strstr(mapping.path, module) != nullptr)
      return true;
  }
  return false;
}

// -----------------------------------------------------------------------------------------------
// The capture from a fault's signal context

// The running capture: its thread and where a fault inside it resumes.
sigjmp_buf captureResume;
volatile bool captureRunning;
pthread_t captureThread;

// The program counter and stack pointer of the interrupted code, and how to make the signal's
// frame look as if that code had just returned to its caller; the unwinder reads the frame
// from this context. Only where the platform's registers are known.
#if defined(__x86_64__)
constexpr bool kContextKnown = true;
uintptr_t contextPc(ucontext_t* context) {
  return static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RIP]);
}
// A call pushed the return address at the stack pointer: read it (this may fault) and pop it.
bool returnToCaller(ucontext_t* context) {
  auto sp = static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RSP]);
  uintptr_t returnAddress = *reinterpret_cast<const volatile uintptr_t*>(sp);
  if (!isCode(returnAddress))
    return false;
  context->uc_mcontext.gregs[REG_RIP] = static_cast<greg_t>(returnAddress);
  context->uc_mcontext.gregs[REG_RSP] = static_cast<greg_t>(sp + sizeof(uintptr_t));
  return true;
}
#elif defined(__aarch64__)
constexpr bool kContextKnown = true;
uintptr_t contextPc(ucontext_t* context) {
  return static_cast<uintptr_t>(context->uc_mcontext.pc);
}
// A call left the return address in the link register.
bool returnToCaller(ucontext_t* context) {
  auto returnAddress = static_cast<uintptr_t>(context->uc_mcontext.regs[30]);
  if (!isCode(returnAddress))
    return false;
  context->uc_mcontext.pc = returnAddress;
  return true;
}
#else
constexpr bool kContextKnown = false;
uintptr_t contextPc(ucontext_t*) {
  return 0;
}
bool returnToCaller(ucontext_t*) {
  return false;
}
#endif

}  // namespace

namespace {
// The walk of CaptureFaultCallStack, outside its frame: it is read after a jump out of the walk.
Walk faultWalk;
}  // namespace

void CaptureFaultCallStack(void* signalContext) {
  forgetKeptStack();
  auto* context = static_cast<ucontext_t*>(signalContext);
  Walk& walk = faultWalk;
  walk = {true, -1, false};
  captureThread = pthread_self();
  if (sigsetjmp(captureResume, 1) == 0) {
    captureRunning = true;
    faultPc = contextPc(context);
    pcOutsideCode = kContextKnown && !isCode(faultPc);
    // The interrupted code is never resumed: its context may be changed to start the walk.
    bool walkable = !pcOutsideCode || returnToCaller(context);
    walk.firstIsReturnAddress = pcOutsideCode;
    if (walkable)
      _Unwind_Backtrace(onFrame, &walk);
  } else {
    captureAbandoned = true;
  }
  captureRunning = false;
  // Without the erring frame the walk saw only the handler's: none of them is kept.
  if (walk.firstOfError < 0)
    errorFrameCount = 0;
  keepFramesFrom(walk);
}

void AbandonRunningCapture() {
  if (captureRunning && pthread_equal(pthread_self(), captureThread))
    siglongjmp(captureResume, 1);
}

void CaptureCallStackAboveTerminate() {
  forgetKeptStack();
  // This function's frame and its caller's, the terminate handler.
  Walk walk = {false, kRaiseFramesAbove, false};
  _Unwind_Backtrace(onFrame, &walk);
  keepFramesFrom(walk);
  int first = 0;
  while (first < errorFrameCount && isRuntimeSupportCode(errorFrames[first]))
    first += 1;
  // A stack made only of the support code keeps it all rather than nothing.
  if (first == errorFrameCount)
    first = 0;
  std::memmove(errorFrames, errorFrames + first, (errorFrameCount - first) * sizeof errorFrames[0]);
  errorFrameCount -= first;
}

int KeptFrameCount() {
  return errorFrameCount;
}

uintptr_t KeptFrame(int index) {
  return errorFrames[index];
}

void WriteAllText(int fd, const char* text, uint64_t length) {
  while (length > 0) {
    ssize_t written = write(fd, text, length);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return;
    text += written;
    length -= static_cast<uint64_t>(written);
  }
}

namespace {

void writeText(int fd, const char* text) {
  WriteAllText(fd, text, std::strlen(text));
}

// -----------------------------------------------------------------------------------------------
// Names and lines, from local files only

// Where separate debug information is looked for by build ID.
constexpr char kBuildIdDebugFolder[] = "/usr/lib/debug/.build-id/";

// The path /proc/self/exe links to, without the " (deleted)" the kernel adds when the file has
// been removed or replaced since the program started.
constexpr char kDeletedSuffix[] = " (deleted)";
char ownExecutable[4096];

void dropDeletedSuffix(char* path) {
  size_t length = std::strlen(path);
  size_t suffix = sizeof kDeletedSuffix - 1;
  if (length >= suffix && std::strcmp(path + length - suffix, kDeletedSuffix) == 0)
    path[length - suffix] = '\0';
}

void readOwnExecutablePath() {
  ssize_t length = readlink("/proc/self/exe", ownExecutable, sizeof ownExecutable - 1);
  ownExecutable[length > 0 ? length : 0] = '\0';
  dropDeletedSuffix(ownExecutable);
}

bool isOwnExecutable(const char* moduleName) {
  if (moduleName == nullptr || ownExecutable[0] == '\0')
    return false;
  char name[sizeof ownExecutable];
  std::snprintf(name, sizeof name, "%s", moduleName);
  dropDeletedSuffix(name);
  return std::strcmp(name, ownExecutable) == 0;
}

// find_elf: the executable through /proc/self/exe, which always reaches the running image, also
// after its file was deleted or replaced by a new build; every other module by its mapped file.
int findOwnElf(Dwfl_Module* module, void** userData, const char* moduleName, Dwarf_Addr base,
               char** fileName, Elf** elf) {
  if (isOwnExecutable(moduleName)) {
    int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      *fileName = strdup("/proc/self/exe");
      return fd;
    }
  }
  return dwfl_linux_proc_find_elf(module, userData, moduleName, base, fileName, elf);
}

int openDebugFile(const char* path, char** debugFileName) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd >= 0)
    *debugFileName = strdup(path);
  return fd;
}

// find_debuginfo: separate debug information on this machine only, by build ID and then by the
// module's debug link beside its file. Never the network: the library's standard search asks
// the debuginfod servers of DEBUGINFOD_URLS, which many systems set for every login, and a slow
// one held a report for its timeout (90 s by default).
int findLocalDebuginfo(Dwfl_Module* module, void**, const char*, Dwarf_Addr, const char* fileName,
                       const char* debugLink, GElf_Word, char** debugFileName) {
  char path[4096];
  const unsigned char* id = nullptr;
  GElf_Addr idAddress = 0;
  int idLength = dwfl_module_build_id(module, &id, &idAddress);
  if (idLength > 1) {
    int length = std::snprintf(path, sizeof path, "%s%02x/", kBuildIdDebugFolder, id[0]);
    for (int i = 1; i < idLength && length < static_cast<int>(sizeof path) - 8; ++i)
      length += std::snprintf(path + length, sizeof path - length, "%02x", id[i]);
    std::snprintf(path + length, sizeof path - length, ".debug");
    int fd = openDebugFile(path, debugFileName);
    if (fd >= 0)
      return fd;
  }
  if (debugLink == nullptr || fileName == nullptr)
    return -1;
  const char* slash = std::strrchr(fileName, '/');
  int folderLength = slash != nullptr ? static_cast<int>(slash - fileName) : 0;
  const char* const kLinkPlaces[] = {"%.*s/%s", "%.*s/.debug/%s", "/usr/lib/debug%.*s/%s"};
  for (const char* place : kLinkPlaces) {
    std::snprintf(path, sizeof path, place, folderLength, fileName, debugLink);
    if (std::strcmp(path, fileName) == 0)
      continue;
    int fd = openDebugFile(path, debugFileName);
    if (fd >= 0)
      return fd;
  }
  return -1;
}

// Unused by the callbacks above; the library wants the field.
char* debuginfoPath = nullptr;

const Dwfl_Callbacks kOwnModules = {findOwnElf, findLocalDebuginfo, nullptr, &debuginfoPath};

// The process's own modules, for looking up addresses; null when they cannot be read.
Dwfl* openOwnModules() {
  readOwnExecutablePath();
  Dwfl* dwfl = dwfl_begin(&kOwnModules);
  if (dwfl == nullptr)
    return nullptr;
  if (dwfl_linux_proc_report(dwfl, getpid()) != 0 || dwfl_report_end(dwfl, nullptr, nullptr) != 0) {
    dwfl_end(dwfl);
    return nullptr;
  }
  return dwfl;
}

bool isStartUpCode(const char* symbol) {
  for (const char* prefix : kStartUpSymbolPrefixes) {
    if (std::strncmp(symbol, prefix, std::strlen(prefix)) == 0)
      return true;
  }
  return false;
}

// name, or its head and tail around kNameCut when it is wider than kMaxNameColumns.
const char* shortName(const char* name, char (&buffer)[kMaxNameColumns + 1]) {
  size_t length = std::strlen(name);
  if (length <= kMaxNameColumns)
    return name;
  size_t head = kMaxNameColumns - kNameTailColumns - (sizeof kNameCut - 1);
  std::snprintf(buffer, sizeof buffer, "%.*s%s%s", static_cast<int>(head), name, kNameCut,
                name + length - kNameTailColumns);
  return buffer;
}

// The line of frame number index at address, without a name: its module and the offset in the
// module's file, as the mappings give them.
void formatFrameWithoutName(char (&line)[kLineBytes], int index, uintptr_t address) {
  char place[kLineBytes];
  Mapping mapping;
  if (findMapping(address, &mapping) && mapping.path[0] != '\0') {
    FormatCallStackPlace(place, sizeof place, mapping.path,
                         address - mapping.start + mapping.offset);
  } else {
    FormatCallStackPlace(place, sizeof place, nullptr, address);
  }
  FormatCallStackFrame(line, sizeof line, index, "??", place);
}

// The line of frame number index at address, with its function and its file and line where known.
// Returns false, writing no line, when the frame is below main and nothing more is to be written.
bool formatFrame(char (&line)[kLineBytes], Dwfl* dwfl, int index, uintptr_t address,
                 bool* outermost) {
  Dwfl_Module* module = dwfl != nullptr ? dwfl_addrmodule(dwfl, address) : nullptr;
  const char* symbol = module != nullptr ? dwfl_module_addrname(module, address) : nullptr;
  if (symbol != nullptr && isStartUpCode(symbol))
    return false;
  int status = -1;
  char* demangled =
      symbol != nullptr ? abi::__cxa_demangle(symbol, nullptr, nullptr, &status) : nullptr;
  char nameBuffer[kMaxNameColumns + 1];
  const char* name = shortName(status == 0         ? demangled
                               : symbol != nullptr ? symbol
                                                   : "??",
                               nameBuffer);
  *outermost = symbol != nullptr && std::strcmp(symbol, kOutermostSymbol) == 0;

  Dwfl_Line* source = module != nullptr ? dwfl_module_getsrc(module, address) : nullptr;
  int lineNumber = 0;
  const char* file = source != nullptr
                         ? dwfl_lineinfo(source, nullptr, &lineNumber, nullptr, nullptr, nullptr)
                         : nullptr;
  if (file != nullptr) {
    FormatCallStackSourceFrame(line, sizeof line, index, name, file, lineNumber);
  } else {
    Dwarf_Addr start = 0;
    const char* moduleName =
        module != nullptr
            ? dwfl_module_info(module, nullptr, &start, nullptr, nullptr, nullptr, nullptr, nullptr)
            : nullptr;
    char place[kLineBytes];
    if (moduleName != nullptr) {
      FormatCallStackPlace(place, sizeof place, moduleName, address - static_cast<uintptr_t>(start));
    } else {
      FormatCallStackPlace(place, sizeof place, nullptr, address);
    }
    FormatCallStackFrame(line, sizeof line, index, name, place);
  }
  std::free(demangled);
  return true;
}

// The lines before the frames: what became of the program counter, and the heading.
void writeHeading(int fd) {
  char line[kLineBytes];
  if (pcOutsideCode && errorFrameCount == 0 && !captureAbandoned) {
    std::snprintf(line, sizeof line,
                  "Call stack unavailable: the program counter 0x%" PRIxPTR
                  " lies outside the program's code, and so does the return address beside it.\n",
                  faultPc);
    writeText(fd, line);
    return;
  }
  if (pcOutsideCode) {
    std::snprintf(line, sizeof line,
                  "The program counter 0x%" PRIxPTR
                  " lies outside the program's code: the stack starts at the call that went "
                  "there.\n",
                  faultPc);
    writeText(fd, line);
  }
  writeText(fd, kCallStackHeading);
}

// The line after the frames: why the stack ends where it ends.
void writeEnding(int fd) {
  if (captureAbandoned) {
    writeText(fd, "  ... the rest of the stack could not be read\n");
  } else if (errorFramesCut) {
    writeText(fd, kCallStackOuterFramesLeftOut);
  }
}

}  // namespace

void WriteKeptCallStack(int fd, bool names) {
  if (errorFrameCount == 0 && !captureAbandoned && !pcOutsideCode)
    return;
  if (!names)
    writeText(fd, "Function names left out: the fault came from inside the memory allocator.\n");
  writeHeading(fd);
  if (errorFrameCount == 0 && !captureAbandoned) {
    forgetKeptStack();
    return;
  }
  Dwfl* dwfl = names ? openOwnModules() : nullptr;
  char line[kLineBytes];
  bool outermost = false;
  while (framesWritten < errorFrameCount && !outermost) {
    int index = framesWritten;
    if (names) {
      if (!formatFrame(line, dwfl, index, errorFrames[index], &outermost))
        break;
    } else {
      formatFrameWithoutName(line, index, errorFrames[index]);
    }
    writeText(fd, line);
    framesWritten = index + 1;
  }
  if (framesWritten == errorFrameCount)
    writeEnding(fd);
  if (dwfl != nullptr)
    dwfl_end(dwfl);
  forgetKeptStack();
}

void WriteRestOfCallStackWithoutNames(int fd) {
  if (framesWritten >= errorFrameCount)
    return;
  writeText(fd, "  (the names of the frames below could not be looked up in time)\n");
  char line[kLineBytes];
  for (int index = framesWritten; index < errorFrameCount; ++index) {
    formatFrameWithoutName(line, index, errorFrames[index]);
    writeText(fd, line);
  }
  framesWritten = errorFrameCount;
  writeEnding(fd);
}

void WriteErrorCallStack(std::FILE* out) {
  std::fflush(out);
  WriteKeptCallStack(fileno(out), true);
}

int ErrorCallStackDepth() {
  return errorFrameCount;
}

void WriteRuntimeErrorReport(const char* message) {
  std::puts(RuntimeErrorReport(message).ToCString());
  std::fflush(stdout);
  WriteErrorCallStack(stderr);
}
