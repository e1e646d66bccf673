// Holds a file open as an editor or a player does, until its standard input
// ends: for reading and writing, letting others read and write it but not
// remove or rename it, so that nothing may replace it meanwhile. Says
// "held" on standard output once it has it.
//   hold-file FILE
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hold-file FILE\n");
    return 2;
  }
  int length = MultiByteToWideChar(CP_UTF8, 0, argv[1], -1, nullptr, 0);
  std::wstring name(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, argv[1], -1, name.data(), length);
  HANDLE file =
      CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "hold-file: cannot open %s (error %lu)\n", argv[1], GetLastError());
    return 1;
  }
  std::printf("held\n");
  std::fflush(stdout);
  while (std::getchar() != EOF) {}
  CloseHandle(file);
  return 0;
}
