// Answers the modal windows of the mixer's start-up (and any message box
// later on) as a user would, so that a test, a benchmark or a helper process
// can construct and drive the real TfrmMain:
// the port dialog is answered with OK (after its list of ports is noted), a
// message box with its default button (after its text is noted). It watches
// for them with a timer that runs inside their own modal loops, and relies on
// the port dialog's public controls only. Create it just before the
// TfrmMain, destroy it after.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

class QTimer;
class TfrmComSelect;

namespace velquor::test {

struct TStartupAnswers {
  bool DialogShown = false;
  std::string ListedPorts;  // the dialog's items, "COM1,COM3"; empty when none
  std::string Message;      // the text of the last message box; empty when none
  std::string MessageTitle;  // the title of the last message box
  int MessagesShown = 0;    // how many message boxes were answered
};

// The port items of Form as the user reads them: "COM1,COM3", empty when none.
std::string PortItems(const TfrmComSelect& Form);

class TStartupAnswerer {
public:
  TStartupAnswerer();
  ~TStartupAnswerer();
  TStartupAnswerer(const TStartupAnswerer&) = delete;
  TStartupAnswerer& operator=(const TStartupAnswerer&) = delete;

  const TStartupAnswers& Answers() const { return FAnswers; }

private:
  void AnswerModal();

  std::unique_ptr<QTimer> FTimer;
  QPointer<QWidget> FLastAnswered;
  TStartupAnswers FAnswers;
};

}  // namespace velquor::test
