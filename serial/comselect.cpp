#include "serial/comselect.h"

#include <QComboBox>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <array>
#include <string>

#include "platform/port_table.h"
#include "serial/simple232.h"
#include "serial/strfuncs.h"

namespace {

// The form as designed: screen position, client size, caption and font.
constexpr int FormLeft = 373;
constexpr int FormTop = 257;
constexpr int FormClientWidth = 178;
constexpr int FormClientHeight = 107;
constexpr const char* FormCaption = "Select COM Port";
constexpr const char* FormFontFamily = "MS Sans Serif";
// The designed face's scalable twin on Windows.
constexpr const char* FormFontTwin = "Microsoft Sans Serif";
constexpr int FormFontPixelSize = 11;

// Control positions within the client area.
const QRect ComPortLabelRect(8, 8, 57, 21);
const QRect BaudRateLabelRect(8, 40, 57, 21);
const QRect ComPortBoxRect(80, 8, 89, 21);
const QRect BaudRateBoxRect(80, 40, 89, 21);
const QRect OKButtonRect(8, 72, 75, 25);
const QRect CancelButtonRect(96, 72, 75, 25);

// The rates the user can choose from, slowest first.
constexpr std::array<const char*, 11> BaudRateTexts = {"110",  "300",  "600",   "1200",  "2400",  "4800",
                                                       "9600", "19200", "38400", "57600", "115200"};
// The rate a fresh form shows: item 8, "38400".
constexpr int InitialBaudRateIndex = 8;

// What GetSelection gives for a box without a selection.
constexpr int FallbackPortNumber = 1;
constexpr int FallbackBaudRate = 38400;

// SetSelection's BaudRate for "no rate preset".
constexpr int NoBaudRate = -1;

// What an empty port box shows, in the box itself (short enough for its
// width) and in full as its tool tip and accessible description.
constexpr const char* NoPortFoundText = "none found";
constexpr const char* AllPortsBusyText = "all in use";

constexpr char PortListSeparator = ',';
constexpr const char* PortNamePrefix = "COM";

// The face the form is shown in. On Windows (and in Wine) MS Sans Serif is
// a bitmap font, which Qt does not list and which is poor at 125-150 %:
// there its scalable twin keeps the design's look, and where that is
// missing too (a stock Wine prefix), the system's own dialog face does, never
// whatever face Qt falls back on. Elsewhere the font configuration stands in
// for the designed face (fontconfig's aliases).
QString ShownFormFontFamily() {
  const QString Designed = QString::fromLatin1(FormFontFamily);
  if (QGuiApplication::platformName() != QLatin1String("windows") || QFontDatabase::isSmoothlyScalable(Designed))
    return Designed;
  if (QFontDatabase::hasFamily(QString::fromLatin1(FormFontTwin))) return QString::fromLatin1(FormFontTwin);
  return QGuiApplication::font().family();
}

QString PortItemText(int PortNumber) { return PortNamePrefix + QString::number(PortNumber); }

// The sentences name the range the list is taken from, the port table's.
QString NoPortFoundSentence() {
  return QString("No serial port was found among COM1 to COM%1.").arg(platform::kLastPortNumber);
}
QString AllPortsBusySentence() {
  return QString("Every serial port among COM1 to COM%1 is in use by a program or cannot be opened.")
      .arg(platform::kLastPortNumber);
}

// An empty list says why: no port at all, or none that could be opened.
void ExplainEmptyList(QComboBox* Box) {
  if (Box->count() > 0) {
    Box->setPlaceholderText(QString());
    Box->setAccessibleDescription(QString());
    return;
  }
  const bool Exists = !platform::ExistingPortNumbers().empty();
  Box->setPlaceholderText(QString::fromLatin1(Exists ? AllPortsBusyText : NoPortFoundText));
  const QString Sentence = Exists ? AllPortsBusySentence() : NoPortFoundSentence();
  Box->setToolTip(Sentence);
  Box->setAccessibleDescription(Sentence);
}

// A label that does not size itself and centres its text vertically.
QLabel* NewLabel(QWidget* Parent, const char* Name, const char* Caption, const QRect& Rect) {
  auto* Label = new QLabel(QString::fromLatin1(Caption), Parent);
  Label->setObjectName(QString::fromLatin1(Name));
  Label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  Label->setGeometry(Rect);
  return Label;
}

// A choose-from-the-list box (QComboBox is not editable unless told so).
QComboBox* NewListBox(QWidget* Parent, const char* Name, const QRect& Rect) {
  auto* Box = new QComboBox(Parent);
  Box->setObjectName(QString::fromLatin1(Name));
  Box->setEditable(false);
  Box->setGeometry(Rect);
  return Box;
}

// A button that is never the dialog's default: Enter must not end the dialog.
// QDialog makes its buttons auto-default unless told otherwise.
QPushButton* NewButton(QWidget* Parent, const char* Name, const char* Caption, const QRect& Rect) {
  auto* Button = new QPushButton(QString::fromLatin1(Caption), Parent);
  Button->setObjectName(QString::fromLatin1(Name));
  Button->setAutoDefault(false);
  Button->setDefault(false);
  Button->setGeometry(Rect);
  return Button;
}

}  // namespace

TfrmComSelect::TfrmComSelect(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmComSelect"));
  setWindowTitle(QString::fromLatin1(FormCaption));
  QFont FormFont(ShownFormFontFamily());
  FormFont.setStyleHint(QFont::SansSerif);  // the fallback where the family is missing
  FormFont.setPixelSize(FormFontPixelSize);
  setFont(FormFont);
  setFixedSize(FormClientWidth, FormClientHeight);
  move(FormLeft, FormTop);

  // Created in the order of the design, which is also the focus order.
  cbComPort = NewListBox(this, "cbComPort", ComPortBoxRect);
  cbBaudRate = NewListBox(this, "cbBaudRate", BaudRateBoxRect);
  lbComPort = NewLabel(this, "lbComPort", "COM Port", ComPortLabelRect);
  lbBaudRate = NewLabel(this, "lbBaudRate", "Baudrate", BaudRateLabelRect);
  btOK = NewButton(this, "btOK", "OK", OKButtonRect);
  btCancel = NewButton(this, "btCancel", "Cancel", CancelButtonRect);
  // Each label names its box, for screen readers too.
  lbComPort->setBuddy(cbComPort);
  lbBaudRate->setBuddy(cbBaudRate);
  setTabOrder(cbComPort, cbBaudRate);
  setTabOrder(cbBaudRate, btOK);
  setTabOrder(btOK, btCancel);

  for (const char* Rate : BaudRateTexts) cbBaudRate->addItem(QString::fromLatin1(Rate));

  // The closed box names the device of the chosen port as well.
  connect(cbComPort, &QComboBox::currentIndexChanged, this, [this](int Index) {
    cbComPort->setToolTip(cbComPort->itemData(Index, Qt::ToolTipRole).toString());
  });
  connect(btOK, &QPushButton::clicked, this, [this] { done(ModalResultOK); });
  connect(btCancel, &QPushButton::clicked, this, [this] { done(ModalResultCancel); });

  FormCreate();
}

void TfrmComSelect::FormCreate() {
  cbComPort->clear();
  std::string Ports = ComListPorts();
  std::string Head;
  while (!Ports.empty()) {
    SplitFirst(Ports, PortListSeparator, Ports, Head);
    if (Head.empty()) continue;
    const QString Number = QString::fromStdString(Head);
    const int PortNumber = Number.toInt();
    cbComPort->addItem(PortNamePrefix + Number, PortNumber);
    cbComPort->setItemData(cbComPort->count() - 1, QString::fromStdString(platform::PortDisplayName(PortNumber)),
                           Qt::ToolTipRole);
  }
  // QComboBox selects the first item added; a fresh form has no port chosen.
  cbComPort->setCurrentIndex(-1);
  ExplainEmptyList(cbComPort);
  cbBaudRate->setCurrentIndex(InitialBaudRateIndex);
}

void TfrmComSelect::keyPressEvent(QKeyEvent* Event) {
  const bool Enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
  if (auto* Button = qobject_cast<QPushButton*>(focusWidget()); Enter && Button) {
    Button->click();
    return;
  }
  QDialog::keyPressEvent(Event);
}

void TfrmComSelect::SetSelection(int PortNumber, int BaudRate) {
  const int PortIndex = cbComPort->findText(PortItemText(PortNumber));
  cbComPort->setCurrentIndex(PortIndex >= 0 ? PortIndex : 0);

  if (BaudRate == NoBaudRate) return;
  const int RateIndex = cbBaudRate->findText(QString::number(BaudRate));
  if (RateIndex < 0) return;
  cbBaudRate->setCurrentIndex(RateIndex);
  cbBaudRate->setEnabled(false);
}

void TfrmComSelect::GetSelection(int& PortNumber, int& BaudRate) const {
  PortNumber = FallbackPortNumber;
  BaudRate = FallbackBaudRate;
  if (cbComPort->currentIndex() >= 0) PortNumber = cbComPort->currentData().toInt();
  if (cbBaudRate->currentIndex() >= 0) BaudRate = cbBaudRate->currentText().toInt();
}

TComSelectDialog::TComSelectDialog(QObject* Owner) : QObject(Owner), FForm(std::make_unique<TfrmComSelect>()) {}

TComSelectDialog::~TComSelectDialog() = default;

bool TComSelectDialog::Execute(int& PortNumber, int& BaudRate) {
  FForm->SetSelection(PortNumber, BaudRate);
  const int ModalResult = FForm->exec();
  FForm->GetSelection(PortNumber, BaudRate);
  return ModalResult == TfrmComSelect::ModalResultOK;
}

bool SelectComPort(int& PortNumber, int& BaudRate) {
  TComSelectDialog Dialog;
  return Dialog.Execute(PortNumber, BaudRate);
}
