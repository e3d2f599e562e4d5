// The "Remote" dialog (the window's context menu, Ctrl+R): how the mixer is
// reached from elsewhere. One group box per remote surface, stacked in one
// column: the web page's, and those the program adds (AddSection: OSC's).
// The web page's: whether it is served, on which address (this
// computer only unless one LAN address is named), whether its token is kept
// between runs, and, while it is served, its address with the token, a Copy
// button and a QR code for a phone's camera. OK checks the address, then
// each added section, and stays open, saying why, when one is wrong. It
// hands back a plain value (Settings); the window applies it.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

#include "remote/remote_settings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class TRemoteDialog : public QDialog {
  Q_OBJECT

public:
  // Current: the set-up in use; PageAddress: the page's address with its
  // token while it is served, else empty; Status: a line on the pages now
  // (messages dropped), or empty.
  TRemoteDialog(const TRemoteSettings& Current, const QString& PageAddress, const QString& Status = {},
                QWidget* Parent = nullptr);

  // What the user chose (valid after OK).
  TRemoteSettings Settings() const;
  // Another remote surface's group box, below those there; on OK its Check
  // runs after the web page's check and keeps the dialog open when false
  // (saying why is the section's own affair).
  void AddSection(QWidget* Section, std::function<bool()> Check);

  void accept() override;

private:
  QWidget* WebPageSection(const TRemoteSettings& Current, const QString& PageAddress, const QString& Status);

  TRemoteSettings FCurrent;
  QVBoxLayout* FSections = nullptr;  // one group box per remote surface
  QCheckBox* FServe = nullptr;
  QLineEdit* FListen = nullptr;
  QCheckBox* FKeepToken = nullptr;
  QLabel* FListenError = nullptr;
  std::vector<std::function<bool()>> FSectionChecks;
};
