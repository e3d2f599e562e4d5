/*
 * Turns a list of folders into a usable function table or a reason in words. LoadMidiModule takes
 * the first folder that holds the file, resolves the entry function and checks the version before
 * handing the table out. MidiModule runs that search once over the program's own folders and keeps
 * the result.
 */
#include "midi/midi_module_loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// The folder of the running program, found without a QCoreApplication
// (--midi-list is answered before there is one).
QString ProgramFolder() {
#ifdef _WIN32
  wchar_t path[MAX_PATH * 4];
  const DWORD size = GetModuleFileNameW(nullptr, path, sizeof path / sizeof path[0]);
  // A path that does not fit is cut and reported with the buffer's full size, so that size counts
  // as failure too.
  if (size == 0 || size >= sizeof path / sizeof path[0]) return {};
  return QFileInfo(QString::fromWCharArray(path, static_cast<int>(size))).absolutePath();
#else
  const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
  return program.isEmpty() ? QString() : QFileInfo(program).absolutePath();
#endif
}

QString ModuleFileName() {
#ifdef _WIN32
  return QString::fromLatin1(kMidiModuleName) + ".dll";
#else
  return QString::fromLatin1(kMidiModuleName) + ".so";
#endif
}

}  // namespace

TMidiModuleLoad LoadMidiModule(const QStringList& Folders) {
  TMidiModuleLoad load;
  const QString name = ModuleFileName();
  QString path;
  for (const QString& folder : Folders) {
    const QString candidate = QDir(folder).filePath(name);
    // An empty folder is skipped because QDir would take it as the current directory, and the
    // module would be loaded from wherever the program was started.
    if (!folder.isEmpty() && QFileInfo(candidate).isFile()) {
      path = candidate;
      break;
    }
  }
  if (path.isEmpty()) {
    load.Error = "MIDI is not available: its module " + name.toStdString() + " is not installed with the mixer";
    return load;
  }
  // Left loaded (QLibrary's end does not unload): RtMidi's and JACK's
  // threads and the table may outlive any one user.
  QLibrary library(path);
  using TEntry = const TMidiModule* (*)();
  // resolve loads the library first if need be, so null means either a failed load or a missing
  // entry function; errorString tells which.
  const auto entry = reinterpret_cast<TEntry>(library.resolve(kMidiModuleEntry));
  if (!entry) {
    load.Error = "MIDI is not available: its module " + QDir::toNativeSeparators(path).toStdString() +
                 " could not be loaded (" + library.errorString().toStdString() + ")";
    return load;
  }
  const TMidiModule* module = entry();
  if (!module || module->Version != kMidiModuleVersion) {
    load.Error = "MIDI is not available: its module " + QDir::toNativeSeparators(path).toStdString() +
                 " belongs to another version of the mixer";
    return load;
  }
  load.Module = module;
  return load;
}

const TMidiModuleLoad& MidiModule() {
  // A failure is kept as well: a module installed while the program runs is not noticed until the
  // next start.
  static const TMidiModuleLoad load = [] {
    const QString folder = ProgramFolder();
    QStringList folders{folder};
#ifdef VELQUOR_MIDI_MODULE_FOLDER
    // Installed: the package's own library folder, relative to the programs'.
    if (!folder.isEmpty()) folders << QDir(folder).filePath(QStringLiteral(VELQUOR_MIDI_MODULE_FOLDER));
#endif
    return LoadMidiModule(folders);
  }();
  return load;
}
