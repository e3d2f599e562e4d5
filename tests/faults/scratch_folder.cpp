/*
 * Makes a private temporary folder and puts links, sockets, directories, files and FIFOs into it
 * on request. Each of these calls builds its path with Join and returns that path, or an empty
 * string on failure, so a caller tests for emptiness. The socket's descriptor is the one thing
 * kept between calls, and the destructor closes it before it deletes the tree.
 */
#include "tests/faults/scratch_folder.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace velquor::faults {

namespace {
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
}

TScratchFolder::TScratchFolder() {
  // mkdtemp writes the chosen name over the six X's, so this must be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/velquor-faults-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("no scratch folder");
  FPath = pattern;
}

TScratchFolder::~TScratchFolder() {
  if (FSocket >= 0) close(FSocket);
  // The error_code overload reports a failed removal here instead of throwing out of a destructor.
  // A symbolic link is removed itself; its target stays.
  std::error_code ignored;
  std::filesystem::remove_all(FPath, ignored);
}

std::string TScratchFolder::Join(const std::string& Name) const { return FPath + "/" + Name; }

std::string TScratchFolder::Link(const std::string& Name, const std::string& Target) const {
  const std::string path = Join(Name);
  return symlink(Target.c_str(), path.c_str()) == 0 ? path : std::string();
}

std::string TScratchFolder::Socket(const std::string& Name) {
  const std::string path = Join(Name);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The terminating null must fit as well: with Linux's 108-byte sun_path the longest path is 107
  // characters. FSocket holds one descriptor, so a second socket is refused.
  if (path.size() >= sizeof address.sun_path || FSocket >= 0) return {};
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  FSocket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (FSocket < 0 || bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(FSocket, 1) != 0)
    return {};
  return path;
}

std::string TScratchFolder::Folder(const std::string& Name) const {
  const std::string path = Join(Name);
  return mkdir(path.c_str(), kFolderMode) == 0 ? path : std::string();
}

std::string TScratchFolder::File(const std::string& Name, const std::string& Content) const {
  const std::string path = Join(Name);
  std::ofstream file(path, std::ios::binary);
  file << Content;
  return file.good() ? path : std::string();
}

std::string TScratchFolder::Fifo(const std::string& Name) const {
  const std::string path = Join(Name);
  return mkfifo(path.c_str(), kFileMode) == 0 ? path : std::string();
}

std::string TScratchFolder::Read(const std::string& Path) {
  std::ifstream file(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace velquor::faults
