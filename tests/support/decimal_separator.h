// The decimal separator that the tests expect in texts written for the user
// (the mixer's dB labels, the board window's gains): the one a run names in
// VELQUOR_EXPECT_DECIMAL_SEPARATOR (the German runs say ","), otherwise the
// one of the user's regional settings as Qt reads them. So every test holds
// in whatever locale the suite is run, and a German run that was meant to
// see a comma fails where the locale does not give one.
#pragma once

#include <QLocale>
#include <QString>
#include <cstdlib>

namespace velquor::test {

inline QString ExpectedDecimalSeparator() {
  const char* Named = std::getenv("VELQUOR_EXPECT_DECIMAL_SEPARATOR");
  return Named ? QString::fromUtf8(Named) : QLocale::system().decimalPoint();
}

}  // namespace velquor::test
