/*
 * Builds the byte strings the window tests expect and starts and ends the window under test.
 * Values lays out twelve coefficients, Round frames each with its index, and StartupRounds joins
 * seven rounds. A dialog handler must be armed before CreateWindow, because construction waits for
 * the port dialog; StartMixer keeps that order.
 */
#include "tests/app/mixer_window.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <optional>

#include "serial/comselect.h"
#include "serial/simple232.h"
#include "tests/support/decimal_separator.h"
#include "tests/support/startup_answerer.h"

namespace velquor::test {

namespace {

std::string Le(std::uint32_t value) {
  std::string s;
  for (int shift = 0; shift < 32; shift += 8) s.push_back(static_cast<char>(value >> shift));
  return s;
}

// Doubles 0x1B so that payload bytes cannot pass for a marker: 1B 01 becomes 1B 1B 01.
std::string Escaped(const std::string& payload) {
  std::string out;
  for (char c : payload) {
    out.push_back(c);
    if (c == '\x1B') out.push_back(c);
  }
  return out;
}

}  // namespace

std::string Frame(const std::string& payload) {
  return std::string("\x1B\x00", 2) + Escaped(payload) + std::string("\x1B\x01", 2);
}

std::string Round(const std::array<std::int32_t, 12>& values) {
  std::string bytes;
  for (int index = 0; index < 12; ++index) {
    bytes += Frame(std::string("\xF1\x00\x20\x00", 4) + Le(static_cast<std::uint32_t>(values[index])));
    // Index 11 goes out as 0B 01 00 00, lowest byte first.
    bytes += Frame(std::string("\xF1\x00\x20\x20", 4) + Le(0x100u + index));
  }
  return bytes;
}

std::array<std::int32_t, 12> Values(std::array<std::int32_t, 6> gains, int source) {
  std::array<std::int32_t, 12> v{gains[0], gains[1], gains[2], gains[3], 0, 0, 0, 0, 0, gains[4], gains[4], gains[5]};
  // Sources 1 to 5 select entries 4 to 8; 0 selects none.
  if (source) v[3 + source] = kOne;
  return v;
}

std::string StartupRounds() {
  std::string bytes;
  for (int k = 1; k <= 7; ++k) {
    std::array<std::int32_t, 6> gains;
    // Round k has the first k sliders at 166, so rounds 6 and 7 are equal.
    for (int i = 0; i < 6; ++i) gains[i] = i < k ? kAt166 : kBottom;
    bytes += Round(Values(gains));
  }
  return bytes;
}

std::string ExpectedLabel(const char* pointText) {
  return QString(pointText).replace('.', ExpectedDecimalSeparator()).toStdString();
}

void WhenModalShows(std::function<void(QWidget*)> act) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      // Stopped before act, which may run the event loop and would otherwise be called again.
      timer->stop();
      // Not deleted directly, because this lambda belongs to the timer's connection and is still
      // running.
      timer->deleteLater();
      act(modal);
    }
  });
  timer->start();
}

void MixerWindowTest::StartMixer(bool ok) {
  // Declared outside the branch so that it lives until CreateWindow returns.
  std::optional<TStartupAnswerer> answerer;
  if (ok)
    answerer.emplace();
  else
    WhenModalShows([](QWidget* modal) {
      auto* form = qobject_cast<TfrmComSelect*>(modal);
      ASSERT_NE(form, nullptr) << "the first modal window is not the port dialog";
      QTest::mouseClick(form->btCancel, Qt::LeftButton);
    });
  CreateWindow();
  FWindow->show();
  FTick += 1000;  // well past the start-up guard
}

void MixerWindowTest::CreateWindow() { FWindow = std::make_unique<TfrmMain>([this] { return FTick; }); }

void MixerWindowTest::TearDown() {
  // The window goes first, so it cannot send on a closed port.
  FWindow.reset();
  ComClose();
}

}  // namespace velquor::test
