// The virtual board's window, "Velquor Virtual Board - /dev/pts/3": the state
// of the board model shown live, as an engineer's instrument. Each
// coefficient with its role, raw value and gain in dB, the monitor route in
// words, mute, the program, both codecs' registers with their roles (the row
// that changed last in each table marked), whether a mixer holds the device
// open, the frame and error counts, frames and bytes per second over the last
// second with the line's use of its 11,520 bytes a second, the errors grouped
// by kind (count, offset and time of the latest) and the latest errors
// (appended as they come, with a line for how many earlier ones are not
// shown). Pause freezes the view while the board goes on; Clear starts the
// counts and errors afresh and keeps the state; the state can be copied or
// saved as the JSON that --decode --json prints. In tap mode also the state
// of the board's line, and a problem with it in plain words. The content
// scrolls, and the window opens within the screen's free area, so it fits a
// laptop's screen at any scale. Reads the model, and asks it only to keep the
// latest errors and to clear its counts; relies on board_roles for the
// wording. Gains follow the user's locale. Its context menu saves the state
// as a scene (board_scene). As an analyser it also shows the frame log
// (frame_log_view), the bytes around a selected frame or error (hex_view) and
// each codec's registers as bit fields (codec_bits_view), and exports the
// bytes it holds as a Value Change Dump (vcd_file); its parts sit in
// splitters whose sizes are kept (board_settings). Qt Widgets.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "board/board_model.h"
#include "board/error_kinds.h"
#include "board/frame_log.h"
#include "board/line_rate.h"
#include "board/observer_fan.h"
#include "board/stream_history.h"

class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QTimer;
class TCodecBitsView;
class TFrameLogView;
class TValueLabel;
class THexView;

class TBoardWindow : public QWidget {
  Q_OBJECT

public:
  // Changes are gathered this long: five updates a second keep the window
  // live for the eye and its drawing cheap under a flood of errors.
  static constexpr int RefreshDelayMs = 200;
  static constexpr int ShownErrors = 200;
  // The rates are sampled this often while bytes come and until they have
  // fallen to zero after the line went quiet; a quiet line is not sampled.
  static constexpr int RateSampleMs = 250;
  // The size the window would like to open at, where the screen has room.
  static constexpr int PreferredWidth = 1000;
  static constexpr int PreferredHeight = 900;
  // A monotonic millisecond clock; tests give their own.
  using TClock = std::function<std::int64_t()>;

  // Model is not owned and must outlive the window; DevicePath is shown as
  // the device the mixer should open. The model is asked to keep the latest
  // ShownErrors errors.
  // The window becomes the model's observer (its frame log, and what
  // AddObserver adds). Capture, when given, holds the stream's bytes (a
  // capture's file; not owned, it must outlive the window); otherwise the
  // window keeps the latest bytes that Receive hands it.
  TBoardWindow(TBoardModel& Model, const QString& DevicePath, QWidget* Parent = nullptr);
  TBoardWindow(TBoardModel& Model, const QString& DevicePath, const TStreamBytes* Capture, QWidget* Parent = nullptr);
  ~TBoardWindow() override;

  // Bytes from the mixer: kept for the views, decoded, counted, shown shortly.
  void Receive(std::string_view Bytes);
  // Observer (not owned; it must outlive the window) is told of every frame too.
  void AddObserver(TBoardObserver* Observer) { FObservers.Add(Observer); }
  const TFrameLog& Log() const { return FLog; }
  // Shows the bytes around Offset in the hex view, Length of them marked.
  void ShowBytes(std::uint64_t Offset, std::uint64_t Length);
  // Writes the bytes the window holds as a Value Change Dump to Path
  // (replaced whole, or left as it was). False, Error the reason naming the file.
  bool ExportVcd(const QString& Path, QString& Error) const;
  // "Export VCD...": asks for a file and exports.
  void ExportVcdAs();
  // Keeps the splitters' sizes for later runs (done when the window closes;
  // the programs call it too when a signal ends them).
  void SaveSplitters() const;
  // The frame log keeps the newest Capacity entries, from now and in later runs.
  void SetLogCapacity(std::size_t Capacity);

  // Shows the model's state now (nothing while paused).
  void Refresh();
  // The bytes received so far, for the rates; the caller adds each read
  // (after the model has been fed them).
  void CountBytes(std::uint64_t Bytes);
  // Whether a mixer holds the device open; none hides the line.
  void ShowHeldOpen(std::optional<bool> Held);
  // Freezes the view (the board goes on decoding), or shows the state again.
  void SetPaused(bool Paused);
  // Starts the counts and the errors afresh; the board's state stays.
  void Clear();
  // Copies the state, as --decode --json prints it, to the clipboard.
  void CopyStateJson() const;
  // Writes it to Path (replacing the file whole, or leaving it as it was).
  // False, Error the reason naming the file.
  bool SaveStateJson(const QString& Path, QString& Error) const;
  // "Save state as JSON...": asks for a file and saves.
  void SaveStateJsonAs();
  // Samples the totals for the rates and shows them; stops sampling once
  // they show a quiet second.
  void SampleRate();
  void SetClock(TClock Clock) { FClock = std::move(Clock); }
  // The size the window opens at: the preferred size, within the free area
  // of its screen less room for the window manager's frame.
  QSize OpeningSize() const;
  // Shows it shortly: many calls within RefreshDelayMs make one refresh.
  void ScheduleRefresh();
  // Shows the state of the board's line (tap mode), e.g. "/dev/ttyUSB0,
  // 115200 baud 8N1: 12 bytes from the board".
  void ShowBoardLine(const QString& Status);
  // Shows how far a capture has been decoded (--view).
  void ShowDecoded(const QString& Status);
  // Shows a problem above everything else, in words for the user.
  void ShowProblem(const QString& Problem);
  // Writes the model's state as a scene to Path (replacing the file whole,
  // or leaving it as it was). False, Error the reason naming the file.
  bool SaveScene(const QString& Path, QString& Error) const;
  // "Save state as scene...": asks for a file and saves; tells the user
  // when the file cannot be written.
  void SaveSceneAs();

protected:
  void closeEvent(class QCloseEvent* Event) override;

private:
  // Builds the window's parts (the constructors' common work).
  void Build(const QString& DevicePath);
  // The splitter named Name, its sizes as the user left them last time.
  QSplitter* NewSplitter(Qt::Orientation Orientation, const QString& Name, QWidget* Parent);
  TValueLabel* AddSummaryRow(class QFormLayout* Form, const QString& Caption, const QString& Name);
  void RefreshSummary(const TBoardState& State);
  void RefreshCoefficients(const TBoardState& State);
  void RefreshRegisters(QTableWidget* Table, const std::map<int, int>& Registers);
  void RefreshErrors(const TBoardState& State);
  void RefreshErrorKinds();
  void ResetErrorList();
  // Samples again from now on, from a first sample at BaseMs of the totals
  // Frames and Bytes (they stood still while the sampling was stopped).
  void ResumeRates(std::int64_t BaseMs, std::uint64_t Frames, std::uint64_t Bytes);
  // Asks for a file (Caption, FileName offered, Filter) and writes it with
  // Save; tells the user Save's reason when the file cannot be written.
  // Nothing when the user cancels.
  void SaveAs(const QString& Caption, const QString& FileName, const QString& Filter,
              bool (TBoardWindow::*Save)(const QString& Path, QString& Error) const);
  // Replaces Path whole with Bytes, or leaves it as it was; false, Error
  // "Cannot write <What> <Path>: <reason>".
  bool WriteFile(const QString& Path, const QByteArray& Bytes, const QString& What, QString& Error) const;

  TBoardModel& FModel;
  TClock FClock;
  std::unique_ptr<TStreamHistory> FHistory;  // the latest bytes, unless a capture holds them
  const TStreamBytes& FStream;
  TFrameLog FLog;
  TObserverFan FObservers;
  std::int64_t FStartMs = 0;
  TFrameLogView* FLogView = nullptr;
  THexView* FHexView = nullptr;
  QTabWidget* FSideTabs = nullptr;
  TCodecBitsView* FCodecBits[TCodecSampler::CodecCount] = {};
  std::vector<QSplitter*> FSplitters;
  bool FErrorsShownRed = false;
  std::uint64_t FBytes = 0;
  TLineRate FRate;
  QTimer* FRateTimer;
  // The frames counted when the sampling stopped, and when that was.
  std::uint64_t FQuietFrames = 0;
  std::int64_t FQuietMs = 0;
  TErrorKinds FErrorKinds;
  bool FPaused = false;
  QScrollArea* FScroll;
  QPushButton* FPause;
  TValueLabel* FHeldOpen = nullptr;  // made on the first ShowHeldOpen
  TValueLabel* FRates;
  QTableWidget* FErrorKindTable;
  class QFormLayout* FForm;
  TValueLabel* FBoardLine = nullptr;  // made on the first ShowBoardLine
  TValueLabel* FDecoded = nullptr;    // made on the first ShowDecoded
  QLabel* FProblem;
  QTimer* FRefreshTimer;
  TValueLabel* FAddress;
  TValueLabel* FMute;
  TValueLabel* FMonitorRoute;
  TValueLabel* FProgram;
  TValueLabel* FFrames;
  TValueLabel* FErrors;
  TValueLabel* FWarnings;
  QTableWidget* FCoefficients;
  QTableWidget* FCodecs[TCodecSampler::CodecCount];
  QListWidget* FErrorList;
  class QListWidgetItem* FEarlierErrors = nullptr;  // the first row, once errors are left out
  std::uint64_t FListedErrors = 0;  // errors counted when the list was last brought up to date
};
