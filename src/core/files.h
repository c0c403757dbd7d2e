// The file layer: inputs opened without waiting and read through what was
// checked, outputs created new under a free name and written through the
// descriptor they were created with.
#pragma once

#include <cstdint>
#include <cstdio>
#include <istream>
#include <streambuf>
#include <string>
#include <string_view>

namespace qn {

// Opens the path for reading without waiting: a pipe or a device named in
// place of a file would have the open or the first read wait for ever, so
// anything but a regular file is refused before a byte is read. Returns the
// descriptor (blocking again), or -1 with the reason: the path holds a NUL
// character, the system's reason the open failed, that it is a folder, or
// "not a regular file".
int openInputFile(const std::string& path, std::string& reason);
// The same as a stdio stream for binary reading; null with the reason.
std::FILE* openInputStream(const std::string& path, std::string& reason);

// A regular file read through the descriptor openInputFile gave: what is
// read is what was checked, whatever the name means meanwhile. A read error
// sets badbit, as a file stream does.
class InputFile : public std::istream {
 public:
  explicit InputFile(const std::string& path);
  ~InputFile() override;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  bool is_open() const { return buf_.fd >= 0; }
  // Why the file is not open; empty when it is.
  const std::string& reason() const { return reason_; }
  // The rest of the file appended to `out`; false on a read error.
  bool readAll(std::string& out);

 private:
  struct Buf : std::streambuf {
    int fd = -1;
    char data[1 << 16];
    int_type underflow() override;
    // What is buffered and not yet read, handed over.
    void drain(std::string& out);
  };
  Buf buf_;
  std::string reason_;
};

// Creates `path` as a new file for writing, never opening a file that is
// there already and never following a link: when the name is taken (a file,
// a hard link, a folder), the next free one of the same name with "-2", "-3"
// and so on before its extension is created instead, and `path` becomes the
// name created. Returns the descriptor, or -1 with errno set; ELOOP when the
// name met is a symbolic link, which is refused rather than stepped over.
int createNewFile(std::string& path, unsigned mode);
// `path` with "-n" before the extension of its last component (at the end
// when it has none).
std::string numberedName(const std::string& path, int64_t n);

// A file the run creates and writes, the working model or the mosaic's
// temporary one: written through the descriptor it was created with, so a
// name replaced after the creation cannot redirect the writes. Failures
// leave errno set.
class ModelFile {
 public:
  ModelFile() = default;
  ~ModelFile();
  ModelFile(const ModelFile&) = delete;
  ModelFile& operator=(const ModelFile&) = delete;
  // Takes the descriptor over; false (the descriptor closed) when no stream
  // can be made of it.
  bool attach(int fd);
  bool is_open() const { return fp_ != nullptr; }
  bool write(std::string_view text);
  bool flush();
  // False when the file could not be written to the end.
  bool close();

 private:
  std::FILE* fp_ = nullptr;
};

}  // namespace qn
