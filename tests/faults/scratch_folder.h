// A fresh folder under /tmp for the files a fault test puts in the port
// table (links to pseudo-terminals, directories, sockets, files, FIFOs); it and everything
// in it are removed when the object goes. Throws std::runtime_error when no
// folder can be made.
#pragma once

#include <string>

namespace velquor::faults {

class TScratchFolder {
public:
  TScratchFolder();
  ~TScratchFolder();
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;

  const std::string& Path() const { return FPath; }
  // Path()/Name.
  std::string Join(const std::string& Name) const;
  // A symbolic link Path()/Name to Target; its path, or empty on failure.
  std::string Link(const std::string& Name, const std::string& Target) const;
  // A listening Unix socket bound at Path()/Name, kept open while the folder
  // lives; its path, or empty on failure.
  std::string Socket(const std::string& Name);
  // A directory Path()/Name; its path, or empty on failure.
  std::string Folder(const std::string& Name) const;
  // A regular file Path()/Name holding Content; its path, or empty on failure.
  std::string File(const std::string& Name, const std::string& Content) const;
  // A FIFO Path()/Name; its path, or empty on failure.
  std::string Fifo(const std::string& Name) const;
  // The whole content of the file at Path; empty when it cannot be read.
  static std::string Read(const std::string& Path);

private:
  std::string FPath;
  int FSocket = -1;
};

}  // namespace velquor::faults
