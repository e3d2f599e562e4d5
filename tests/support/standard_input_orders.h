// The orders a mixer process started by a test takes on its standard input,
// one a line, read through a socket notifier on the user-interface thread,
// so that each order runs between the window's own events. The end of the
// input (the test closed its side, or ended) quits the application. POSIX
// only, as the descriptor it watches is.
#pragma once

#include <QSocketNotifier>
#include <functional>
#include <string>

namespace velquor::test {

class TStandardInputOrders {
public:
  // Obey runs once for each whole line, without its newline.
  explicit TStandardInputOrders(std::function<void(const std::string& Order)> Obey);

private:
  void Read();

  std::function<void(const std::string&)> FObey;
  QSocketNotifier FInput;
  std::string FPending;
};

}  // namespace velquor::test
