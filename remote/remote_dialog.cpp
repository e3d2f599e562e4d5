/*
 * Builds the form for the web page's settings from a copy of the set-up in use and turns its
 * widgets back into a settings value on request. The constructor stacks the sections above OK and
 * Cancel; a section added later joins the same column and leaves a check behind. OK goes through
 * accept, which parses the address first, then runs those checks, and closes the dialog only when
 * they all pass. Nothing here starts or rebinds a server: the caller acts on the value it reads
 * from Settings.
 */
#include "remote/remote_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "remote/remote_listen.h"
#include "remote/remote_qr.h"

namespace {
constexpr int kQrScale = 4;
}

TRemoteDialog::TRemoteDialog(const TRemoteSettings& Current, const QString& PageAddress, const QString& Status,
                             QWidget* Parent)
    : QDialog(Parent), FCurrent(Current) {
  setWindowTitle(tr("Remote"));
  setObjectName("remoteDialog");
  auto* layout = new QVBoxLayout(this);
  // The sections have a layout of their own, so that AddSection can append below the web page's
  // box and still stay above the buttons, which sit in the outer layout.
  FSections = new QVBoxLayout;
  FSections->addWidget(WebPageSection(Current, PageAddress, Status));
  layout->addLayout(FSections);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // OK ends in this class's accept, so the checks run before the dialog can close; Cancel goes to
  // reject and checks nothing.
  connect(buttons, &QDialogButtonBox::accepted, this, &TRemoteDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TRemoteDialog::reject);
  layout->addWidget(buttons);
}

// Sets FServe, FListen, FListenError and FKeepToken, which Settings and accept use without a null
// test, so it has to run in the constructor.
QWidget* TRemoteDialog::WebPageSection(const TRemoteSettings& Current, const QString& PageAddress,
                                       const QString& Status) {
  auto* box = new QGroupBox(tr("Web page for phones and tablets"), this);
  auto* layout = new QVBoxLayout(box);
  FServe = new QCheckBox(tr("&Serve the mixer's web page"), box);
  FServe->setObjectName("serveCheck");
  FServe->setChecked(Current.Serve);
  layout->addWidget(FServe);

  auto* form = new QFormLayout;
  FListen = new QLineEdit(Current.Listen, box);
  FListen->setObjectName("listenEdit");
  FListen->setPlaceholderText(tr("this computer only (127.0.0.1:%1)").arg(kRemoteDefaultPort));
  FListen->setToolTip(tr("One address of this computer on your network, such as 192.168.1.20 or "
                         "192.168.1.20:9000, to open the page from a phone; empty for this computer only."));
  form->addRow(tr("&Listen on:"), FListen);
  layout->addLayout(form);
  // Stays hidden until accept finds a fault in the address; its place under the field is fixed
  // from the start.
  FListenError = new QLabel(box);
  FListenError->setObjectName("listenError");
  FListenError->setWordWrap(true);
  FListenError->setStyleSheet("color: #c62828");
  FListenError->hide();
  layout->addWidget(FListenError);

  FKeepToken = new QCheckBox(tr("&Keep the same token between runs (kept in your settings file, readable by you alone)"), box);
  FKeepToken->setObjectName("keepTokenCheck");
  FKeepToken->setChecked(Current.KeepToken);
  layout->addWidget(FKeepToken);

  auto* warning = new QLabel(tr("The page is plain HTTP: on a shared network, anyone who listens can read its "
                                "token and move the mixer. Name a LAN address only on a network you trust."),
                             box);
  warning->setWordWrap(true);
  layout->addWidget(warning);

  // The address and its QR code describe what was served when the dialog was built; they do not
  // follow edits to the fields above.
  if (!PageAddress.isEmpty()) {
    auto* row = new QHBoxLayout;
    auto* address = new QLineEdit(PageAddress, box);
    address->setObjectName("addressEdit");
    address->setReadOnly(true);
    address->setMinimumWidth(address->fontMetrics().horizontalAdvance(PageAddress) + 16);
    address->setAccessibleName(tr("Page address"));
    auto* copy = new QPushButton(tr("&Copy"), box);
    copy->setObjectName("copyButton");
    // The lambda keeps its own copy of the address: the parameter is a reference that may be gone
    // by the time the button is clicked.
    connect(copy, &QPushButton::clicked, this, [PageAddress] { QApplication::clipboard()->setText(PageAddress); });
    row->addWidget(new QLabel(tr("Page:"), box));
    row->addWidget(address, 1);
    row->addWidget(copy);
    layout->addLayout(row);
    const QImage code = RemoteQrImage(PageAddress, kQrScale);
    if (!code.isNull()) {
      auto* qr = new QLabel(box);
      qr->setObjectName("qrLabel");
      qr->setPixmap(QPixmap::fromImage(code));
      qr->setAccessibleName(tr("QR code of the page's address"));
      layout->addWidget(qr, 0, Qt::AlignHCenter);
    }
  } else {
    layout->addWidget(new QLabel(tr("The page is not served now."), box));
  }
  if (!Status.isEmpty()) {
    auto* status = new QLabel(Status, box);
    status->setObjectName("pageStatus");
    status->setWordWrap(true);
    layout->addWidget(status);
  }
  return box;
}

// Starts from the set-up the dialog was opened with, so that anything without a widget here keeps
// its value. The address is trimmed just as accept trims it, so the text handed back is the text
// that was checked.
TRemoteSettings TRemoteDialog::Settings() const {
  TRemoteSettings settings = FCurrent;
  settings.Serve = FServe->isChecked();
  settings.Listen = FListen->text().trimmed();
  settings.KeepToken = FKeepToken->isChecked();
  if (!settings.KeepToken) settings.Token.clear();
  return settings;
}

// Check runs at each OK that gets past the address, so whatever it captures must live as long as
// the dialog. It must hold a callable: accept calls it untested, and an empty std::function
// throws.
void TRemoteDialog::AddSection(QWidget* Section, std::function<bool()> Check) {
  FSections->addWidget(Section);
  FSectionChecks.push_back(std::move(Check));
}

// An empty address skips the parser, since it stands for the default. The parsed endpoint is used
// only for the check and then discarded; Settings returns the text.
void TRemoteDialog::accept() {
  const QString listen = FListen->text().trimmed();
  TRemoteEndpoint endpoint;
  std::string error;
  if (!listen.isEmpty() && !ParseRemoteListen(listen.toStdString(), endpoint, error)) {
    FListenError->setText(tr("Listen on: %1").arg(QString::fromStdString(error)));
    FListenError->show();
    FListen->setFocus();
    return;
  }
  // Takes away the message of an earlier OK before the sections are asked, because one of them may
  // still keep the dialog open.
  FListenError->hide();
  // Checks run in the order the sections were added, and the first that fails ends the round, so
  // later ones are not asked until it passes.
  for (const std::function<bool()>& check : FSectionChecks)
    if (!check()) return;
  QDialog::accept();
}
