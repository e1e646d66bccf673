// ffmpeg on Windows: ffmpeg.exe found as Windows finds a program (beside the
// recorder, in the current folder, the system's folders, then PATH), fed
// through pipes that it reads as its descriptors 3 and 4 ("pipe:3",
// "pipe:4"), handed over as Windows' C libraries hand their descriptors to
// a program they start (the block of descriptors in its start-up
// information, which msvcrt and the universal C library both read). Our
// ends are written asynchronously, so that a write ffmpeg does not take is
// waited on in slices, with the stop signals looked at between them. What
// ffmpeg says on its standard error is read on a thread of its own, since a
// pipe cannot be polled there. It runs in a process group of its own and
// without a console window, so a Ctrl+C at the console reaches only the
// recorder, which then stops it and removes what it wrote.
#include <windows.h>

#include <io.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "tools/common/run_outputs.h"
#include "tools/common/windows_text.h"
#include "tools/intro_record/ffmpeg_process.h"
#include "tools/intro_record/ffmpeg_words.h"

namespace {
using wall_clock = std::chrono::steady_clock;

// How long a pipe may take nothing, after ffmpeg has reported an error, before
// it counts as stopped: its readers keep a queue, so a working one takes some
// input every frame it encodes.
constexpr auto stalled_after_error = std::chrono::seconds(2);
constexpr DWORD wait_milliseconds = 100;
constexpr size_t kept_message = 16384;
constexpr DWORD pipe_buffer = 1 << 20;  // room for a few frames

// What the one ffmpeg the recorder runs has said, read by the thread that
// reads it, and the write in flight to one of its pipes.
struct encoder_state {
  std::thread reader;
  std::mutex lock;
  std::string said;  // taken into the process's own between steps
  OVERLAPPED write{};
  int pipes_made = 0;
};
encoder_state encoder;

HANDLE handle_of(int descriptor) { return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)); }

void close_end(int& descriptor) {
  if (descriptor >= 0) _close(descriptor);
  descriptor = -1;
}

void close_handle(HANDLE& handle) {
  if (handle && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  handle = nullptr;
}

// A pipe that ffmpeg reads: our end written asynchronously, its end
// inheritable.
bool pipe_to_ffmpeg(HANDLE& ours, HANDLE& theirs) {
  std::wstring name = L"\\\\.\\pipe\\walruses-intro-" + std::to_wstring(GetCurrentProcessId()) +
                      L"-" + std::to_wstring(++encoder.pipes_made);
  ours = CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, pipe_buffer, pipe_buffer, 0,
      nullptr);
  if (ours == INVALID_HANDLE_VALUE) return false;
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  theirs = CreateFileW(name.c_str(), GENERIC_READ, 0, &inherited, OPEN_EXISTING, 0, nullptr);
  if (theirs != INVALID_HANDLE_VALUE) return true;
  close_handle(ours);
  return false;
}

// Takes what the reading thread has found since.
void take_what_it_said(ffmpeg_process& process) {
  std::lock_guard<std::mutex> held(encoder.lock);
  process.said = encoder.said;
}

void read_errors(HANDLE errors) {
  char buffer[4096];
  DWORD got;
  while (ReadFile(errors, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    std::lock_guard<std::mutex> held(encoder.lock);
    size_t room = kept_message - std::min(kept_message, encoder.said.size());
    encoder.said.append(buffer, std::min(room, static_cast<size_t>(got)));
  }
  CloseHandle(errors);
}

// One argument as Windows' C libraries split a command line into words.
std::wstring quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
    return argument;
  std::wstring text = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    text += c;
  }
  text.append(2 * backslashes, L'\\');
  return text + L"\"";
}

std::wstring command_line(const std::vector<std::string>& arguments) {
  std::wstring line = L"ffmpeg";
  for (const std::string& argument : arguments) line += L" " + quoted(windows_name(argument));
  return line;
}

// The C library's descriptors 0 and up as a program starts with them: their
// number, a flag byte each (open; a pipe; a device), then each one's handle.
std::vector<BYTE> descriptor_block(const std::vector<HANDLE>& handles) {
  constexpr BYTE open = 0x01, pipe = 0x08, device = 0x40;
  auto count = static_cast<DWORD>(handles.size());
  std::vector<BYTE> block(sizeof count + count + count * sizeof(HANDLE));
  std::memcpy(block.data(), &count, sizeof count);
  for (DWORD i = 0; i < count; ++i) {
    HANDLE handle = handles[i] ? handles[i] : INVALID_HANDLE_VALUE;
    DWORD type = handles[i] ? GetFileType(handle) : FILE_TYPE_UNKNOWN;
    block[sizeof count + i] = !handles[i]              ? 0
                              : type == FILE_TYPE_PIPE ? open | pipe
                              : type == FILE_TYPE_CHAR ? open | device
                                                       : open;
    std::memcpy(block.data() + sizeof count + count + i * sizeof(HANDLE), &handle, sizeof handle);
  }
  return block;
}

// Starts ffmpeg with exactly these handles, as its descriptors 0 and up.
DWORD spawn(const std::vector<std::string>& arguments, const std::vector<HANDLE>& descriptors,
            PROCESS_INFORMATION& started) {
  std::vector<BYTE> block = descriptor_block(descriptors);
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = descriptors[0];
  startup.StartupInfo.hStdOutput = descriptors[1];
  startup.StartupInfo.hStdError = descriptors[2];
  startup.StartupInfo.cbReserved2 = static_cast<WORD>(block.size());
  startup.StartupInfo.lpReserved2 = block.data();
  // Only these handles pass to it, not every inheritable one the recorder has.
  std::vector<HANDLE> passed;
  for (HANDLE handle : descriptors)
    if (handle) passed.push_back(handle);
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<BYTE> attributes(size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
  DWORD flags = CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT;
  if (InitializeProcThreadAttributeList(list, 1, 0, &size) &&
      UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, passed.data(),
                                passed.size() * sizeof(HANDLE), nullptr, nullptr)) {
    startup.lpAttributeList = list;
    flags |= EXTENDED_STARTUPINFO_PRESENT;
  }
  std::wstring line = command_line(arguments);
  BOOL made = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                             &startup.StartupInfo, &started);
  DWORD error = made ? 0 : GetLastError();
  if (startup.lpAttributeList) DeleteProcThreadAttributeList(list);
  return error;
}

HANDLE inheritable_copy(HANDLE handle) {
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                       DUPLICATE_SAME_ACCESS))
    return nullptr;
  return copy;
}

HANDLE null_device(DWORD access) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE device = CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                              OPEN_EXISTING, 0, nullptr);
  return device == INVALID_HANDLE_VALUE ? nullptr : device;
}

std::string how_it_ended(DWORD status, const std::string& said) {
  // Windows' own codes for a program that crashed or was ended from outside.
  char how[64];
  if (status >= 0xC0000000u)
    std::snprintf(how, sizeof how, "ffmpeg ended abnormally (status 0x%08lX)", status);
  else
    std::snprintf(how, sizeof how, "ffmpeg failed with exit status %lu", status);
  return ffmpeg_failure(how, said);
}

// Waits for the write in flight, in slices, acting on a stop signal between
// them. False when ffmpeg has reported an error and has taken nothing for a
// while, or the write failed (the pipe broke: ffmpeg has gone).
bool wait_for_write(ffmpeg_process& process, HANDLE pipe, wall_clock::time_point last_taken,
                    DWORD& written) {
  while (WaitForSingleObject(encoder.write.hEvent, wait_milliseconds) == WAIT_TIMEOUT) {
    act_on_stop_signal();
    take_what_it_said(process);
    if (!process.said.empty() && wall_clock::now() - last_taken >= stalled_after_error) {
      CancelIoEx(pipe, &encoder.write);
      GetOverlappedResult(pipe, &encoder.write, &written, TRUE);
      return false;
    }
  }
  return GetOverlappedResult(pipe, &encoder.write, &written, FALSE) != 0;
}
}  // namespace

bool ffmpeg_start(const std::vector<std::string>& arguments, ffmpeg_process& process,
                  std::string& error, int output) {
  HANDLE frames[2] = {}, sound[2] = {}, errors[2] = {};  // ours, then ffmpeg's
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  if (!encoder.write.hEvent) encoder.write.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  bool piped = encoder.write.hEvent && pipe_to_ffmpeg(frames[0], frames[1]) &&
               pipe_to_ffmpeg(sound[0], sound[1]) &&
               CreatePipe(&errors[0], &errors[1], &inherited, 0) &&
               SetHandleInformation(errors[0], HANDLE_FLAG_INHERIT, 0);
  HANDLE nothing_in = null_device(GENERIC_READ), nothing_out = null_device(GENERIC_WRITE);
  HANDLE output_copy = output >= 0 ? inheritable_copy(handle_of(output)) : nullptr;
  DWORD failure = 0;
  PROCESS_INFORMATION started{};
  if (!piped || !nothing_in || !nothing_out || (output >= 0 && !output_copy))
    failure = GetLastError() ? GetLastError() : ERROR_INVALID_HANDLE;
  else
    failure = spawn(
        arguments, {nothing_in, nothing_out, errors[1], frames[1], sound[1], output_copy}, started);
  for (HANDLE* theirs :
       {&frames[1], &sound[1], &errors[1], &nothing_in, &nothing_out, &output_copy})
    close_handle(*theirs);
  if (failure) {
    for (HANDLE* ours : {&frames[0], &sound[0], &errors[0]}) close_handle(*ours);
    error = failure == ERROR_FILE_NOT_FOUND
                ? "ffmpeg not found: put ffmpeg.exe on PATH (or beside intro-record.exe)"
                : "cannot start ffmpeg: " + windows_reason(failure);
    return false;
  }
  CloseHandle(started.hThread);
  process.handle = started.hProcess;
  process.pid = static_cast<pid_t>(started.dwProcessId);
  process.frames = _open_osfhandle(reinterpret_cast<intptr_t>(frames[0]), 0);
  process.sound = _open_osfhandle(reinterpret_cast<intptr_t>(sound[0]), 0);
  process.errors = -1;  // its standard error is read by the thread below
  {
    std::lock_guard<std::mutex> held(encoder.lock);
    encoder.said.clear();
  }
  process.said.clear();
  encoder.reader = std::thread(read_errors, errors[0]);
  return true;
}

bool ffmpeg_send(ffmpeg_process& process, int descriptor, const void* data, size_t size) {
  HANDLE pipe = handle_of(descriptor);
  auto bytes = static_cast<const uint8_t*>(data);
  auto last_taken = wall_clock::now();
  while (size > 0) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, pipe_buffer));
    ResetEvent(encoder.write.hEvent);
    encoder.write.Offset = encoder.write.OffsetHigh = 0;
    DWORD written = 0;
    if (!WriteFile(pipe, bytes, chunk, nullptr, &encoder.write) &&
        GetLastError() != ERROR_IO_PENDING)
      return false;  // a broken pipe: ffmpeg has gone
    if (!wait_for_write(process, pipe, last_taken, written)) return false;
    act_on_stop_signal();
    bytes += written;
    size -= written;
    last_taken = wall_clock::now();
  }
  return true;
}

bool ffmpeg_finish(ffmpeg_process& process, std::string& error, int patience) {
  // After a failure what is still in the pipes is dropped, so that ffmpeg
  // sees their end at once; else it reads them to the end first.
  for (int* end : {&process.frames, &process.sound}) {
    if (patience > 0 && *end >= 0) DisconnectNamedPipe(handle_of(*end));
    close_end(*end);
  }
  auto deadline = wall_clock::now() + std::chrono::seconds(patience);
  while (WaitForSingleObject(process.handle, wait_milliseconds) == WAIT_TIMEOUT) {
    act_on_stop_signal();
    if (patience > 0 && wall_clock::now() >= deadline) {
      take_what_it_said(process);
      std::string reason = first_line(process.said);
      ffmpeg_kill(process);
      error = "ffmpeg did not end when its input did" + (reason.empty() ? "" : ": " + reason);
      return false;
    }
  }
  DWORD status = 1;
  GetExitCodeProcess(process.handle, &status);
  if (encoder.reader.joinable()) encoder.reader.join();
  take_what_it_said(process);
  HANDLE ended = process.handle;
  close_handle(ended);
  process.handle = nullptr;
  process.pid = -1;
  process.errors = -1;
  if (status == 0) return ffmpeg_finished_its_file(process.said, error);
  error = how_it_ended(status, process.said);
  return false;
}

void ffmpeg_kill(ffmpeg_process& process) {
  // A write in flight is called back first: its bytes are ours.
  for (int* end : {&process.frames, &process.sound}) {
    if (*end < 0) continue;
    DWORD written;
    if (CancelIoEx(handle_of(*end), &encoder.write))
      GetOverlappedResult(handle_of(*end), &encoder.write, &written, TRUE);
    close_end(*end);
  }
  if (process.handle) {
    TerminateProcess(process.handle, 1);
    WaitForSingleObject(process.handle, INFINITE);
    HANDLE ended = process.handle;
    close_handle(ended);
    process.handle = nullptr;
  }
  if (encoder.reader.joinable()) encoder.reader.join();
  process.pid = -1;
  process.errors = -1;
}

bool ffmpeg_can_seek_in(const std::string& path) {
  // A named pipe, as \\.\pipe\NAME (either slash), is a stream.
  std::string name = path.substr(0, 9);
  for (char& c : name)
    c = c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name != "\\\\.\\pipe\\";
}
