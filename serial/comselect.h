// The port selection dialog.
//
// TfrmComSelect lists the ports among COM1..COM9 that can be opened at the
// moment it is created (ComListPorts of simple232), each item carrying its port
// number as item data and the device it stands for as its tool tip, beside a
// box of the eleven baud rates. TComSelectDialog owns one such form and runs it
// modally; SelectComPort is the one call the rest of the program makes. The
// dialog hands back plain values through GetSelection, never its widgets.
// Nothing here shows a message or opens the chosen port: the caller does that.
#pragma once

#include <QDialog>
#include <QObject>
#include <memory>

class QComboBox;
class QKeyEvent;
class QLabel;
class QPushButton;

class TfrmComSelect : public QDialog {
  Q_OBJECT

public:
  // The modal results of the two buttons; any other way of closing the
  // window (Escape, the title bar) ends the dialog with QDialog::Rejected (0).
  static constexpr int ModalResultOK = 1;
  static constexpr int ModalResultCancel = 2;

  // Builds the controls as designed, then runs FormCreate.
  explicit TfrmComSelect(QWidget* Parent = nullptr);

  // Refills cbComPort from ComListPorts (empty while a port is open; the open
  // port is left alone) with no item selected, and selects "38400" in
  // cbBaudRate. Never fails.
  void FormCreate();
  // Selects the item "COM<PortNumber>", or the first item when that port is not
  // listed (nothing when the list is empty). A BaudRate of -1 leaves the
  // rate box as it is; a listed rate is selected and the box disabled, so the
  // user sees it but cannot change it; an unlisted rate leaves the box as it is.
  void SetSelection(int PortNumber, int BaudRate);
  // PortNumber := the selected port's number (1 when none is selected),
  // BaudRate := the selected rate (38400 when none is selected).
  void GetSelection(int& PortNumber, int& BaudRate) const;

  // The controls, in the order of the design; owned by the form.
  QComboBox* cbComPort = nullptr;
  QComboBox* cbBaudRate = nullptr;
  QLabel* lbComPort = nullptr;
  QLabel* lbBaudRate = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

protected:
  // Enter presses the focused button, as on Windows; anywhere else it does
  // nothing, since neither button is the default.
  void keyPressEvent(QKeyEvent* Event) override;
};

// Owns one TfrmComSelect for its whole life; the form is created (and so the
// ports are listed) when the component is.
class TComSelectDialog : public QObject {
  Q_OBJECT

public:
  explicit TComSelectDialog(QObject* Owner = nullptr);
  ~TComSelectDialog() override;

  // Presets the form with PortNumber and BaudRate, shows it modally, and writes
  // the form's selection back into both (after Cancel too). True only when the
  // user pressed OK; false for Cancel or any other way of closing.
  bool Execute(int& PortNumber, int& BaudRate);

private:
  std::unique_ptr<TfrmComSelect> FForm;
};

// Asks the user for the port through a fresh dialog (so the list is built from
// the ports that can be opened now). PortNumber and BaudRate are the presets
// and receive the selection whatever the user pressed. True only for OK.
bool SelectComPort(int& PortNumber, int& BaudRate);
