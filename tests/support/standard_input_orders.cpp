#include "tests/support/standard_input_orders.h"

#include <QCoreApplication>
#include <unistd.h>

namespace velquor::test {

TStandardInputOrders::TStandardInputOrders(std::function<void(const std::string&)> Obey)
    : FObey(std::move(Obey)), FInput(STDIN_FILENO, QSocketNotifier::Read) {
  QObject::connect(&FInput, &QSocketNotifier::activated, [this] { Read(); });
}

void TStandardInputOrders::Read() {
  char buffer[256];
  const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
  if (n <= 0) {
    FInput.setEnabled(false);
    QCoreApplication::quit();
    return;
  }
  FPending.append(buffer, static_cast<std::size_t>(n));
  // An order may open a modal dialog: no more input is read until it is over.
  FInput.setEnabled(false);
  for (auto end = FPending.find('\n'); end != std::string::npos; end = FPending.find('\n')) {
    const std::string order = FPending.substr(0, end);
    FPending.erase(0, end + 1);
    FObey(order);
  }
  FInput.setEnabled(true);
}

}  // namespace velquor::test
