/*
 * Shows an OSC set-up as editable controls and reads it back. The constructor fills the controls
 * from Current, Check tests the hosts field and shows the first error beneath it, and Setup
 * gathers the controls into a new TOscSetup without testing anything, so Check has to return true
 * before that result is used. Both split the field through AllowedTexts, so the hosts tested are
 * the hosts returned.
 */
#include "osc/osc_section.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>

TOscSection::TOscSection(const TOscSetup& Current, const QString& Status, QWidget* Parent)
    : QGroupBox(tr("OSC for control apps and show control"), Parent) {
  setObjectName("oscSection");
  auto* layout = new QVBoxLayout(this);
  FEnabled = new QCheckBox(tr("&Receive OSC (Open Sound Control) on UDP"), this);
  FEnabled->setObjectName("oscCheck");
  FEnabled->setChecked(Current.Enabled);
  layout->addWidget(FEnabled);

  auto* form = new QFormLayout;
  FPort = new QSpinBox(this);
  FPort->setObjectName("oscPortSpin");
  // The range has to come before the value: a spin box starts with 0..99 and would cut a higher
  // port down to 99. The top, 65535, also means that the cast in Setup loses nothing.
  FPort->setRange(1, std::numeric_limits<std::uint16_t>::max());
  FPort->setValue(Current.Port);
  FPort->setToolTip(tr("The UDP port your control app sends to (%1 unless you chose another).").arg(kOscDefaultPort));
  form->addRow(tr("UDP &port:"), FPort);
  FAllowed = new QLineEdit(Current.Allowed.join(", "), this);
  FAllowed->setObjectName("oscAllowEdit");
  FAllowed->setPlaceholderText(tr("none: this computer only"));
  FAllowed->setToolTip(tr("The addresses of the phones, tablets or computers on your network that may send, "
                          "separated by commas, such as 192.168.1.20, 192.168.1.21; empty for this computer only."));
  form->addRow(tr("Allowed &hosts:"), FAllowed);
  layout->addLayout(form);
  FAllowedError = new QLabel(this);
  FAllowedError->setObjectName("oscAllowError");
  FAllowedError->setWordWrap(true);
  FAllowedError->setStyleSheet("color: #c62828");
  // While hidden, the label takes no room in the layout; Check shows it when a host is refused.
  FAllowedError->hide();
  layout->addWidget(FAllowedError);

  FAllowReload = new QCheckBox(tr("&Allow /reload to reload the processor's program"), this);
  FAllowReload->setObjectName("oscReloadCheck");
  FAllowReload->setChecked(Current.AllowReload);
  layout->addWidget(FAllowReload);

  auto* warning = new QLabel(tr("OSC has no password: any program on an allowed host can move the mixer. "
                                "Allow only hosts of a network you trust."),
                             this);
  warning->setWordWrap(true);
  layout->addWidget(warning);
  auto* status = new QLabel(Status, this);
  status->setObjectName("oscStatus");
  status->setWordWrap(true);
  layout->addWidget(status);
}

QStringList TOscSection::AllowedTexts() const {
  // A run of commas and blanks counts as one separator and empty parts are dropped, so "a, ,b,"
  // gives a and b, and a blank field gives an empty list.
  static const QRegularExpression kSeparators(QStringLiteral("[,\\s]+"));
  return FAllowed->text().split(kSeparators, Qt::SkipEmptyParts);
}

bool TOscSection::Check() {
  for (const QString& text : AllowedTexts()) {
    if (QString error; !OscAllowedHost(text, error)) {
      FAllowedError->setText(tr("Allowed hosts: %1.").arg(error));
      FAllowedError->show();
      FAllowed->setFocus();
      return false;
    }
  }
  // Takes away the message that an earlier failed check may have left.
  FAllowedError->hide();
  return true;
}

TOscSetup TOscSection::Setup() const {
  TOscSetup setup;
  setup.Enabled = FEnabled->isChecked();
  setup.Port = static_cast<std::uint16_t>(FPort->value());
  setup.Allowed = AllowedTexts();
  setup.AllowReload = FAllowReload->isChecked();
  return setup;
}
