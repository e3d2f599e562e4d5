/*
 * Builds the MIDI settings dialog and turns its widgets back into a set-up. The constructor picks
 * an API, creates the widgets from the current set-up and ends with ListPorts, which runs again
 * whenever another API is chosen and refills the three port boxes. The set-up passed in is kept
 * unchanged as a copy: ListPorts preselects from it, and GetSelection lays the widgets' values
 * over it. Each box carries its value as item data, so the visible titles are never parsed.
 */
#include "midi/midi_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr const char* kNone = "(none)";

// Fills Box with "(none)" and Names, selecting the first name that contains
// Wanted (none when Wanted is empty or not there).
void Fill(QComboBox* Box, const std::vector<std::string>& Names, const std::string& Wanted) {
  Box->clear();
  Box->addItem(kNone, QString());
  for (const std::string& name : Names) Box->addItem(QString::fromStdString(name), QString::fromStdString(name));
  // An empty fragment is contained in every name, so without this return the first port would be
  // selected instead of the "(none)" entry, which became current when it was added to the empty
  // box.
  if (Wanted.empty()) return;
  // The entry "(none)" takes row 0, so the port at index 2 of Names is row 3.
  if (const std::optional<std::size_t> index = FindMidiPort(Names, Wanted))
    Box->setCurrentIndex(static_cast<int>(*index) + 1);
}

std::string Chosen(const QComboBox* Box) { return Box->currentData().toString().toStdString(); }

}  // namespace

TfrmMidi::TfrmMidi(const TMidiSetup& Current, const QString& Status, QWidget* Parent)
    : QDialog(Parent), FCurrent(Current) {
  setObjectName("frmMidi");
  setWindowTitle("MIDI");
  cbApi = new QComboBox(this);
  cbApi->setObjectName("cbApi");
  const std::vector<TMidiApi> apis = MidiApis();
  for (TMidiApi api : apis) cbApi->addItem(MidiApiTitle(api), static_cast<int>(api));
  // Without a set-up yet, and when the system kept does not answer here (no
  // JACK server running, no ALSA sequencer), the first one that does.
  TMidiApi chosen = Current.Api;
  // An active set-up keeps its API even if that API cannot be reached now, so opening the dialog
  // does not quietly switch it. Otherwise the APIs are asked in their listed order until one
  // reports no error; an API without ports but also without an error counts as working. If none
  // does, the API of the set-up stays chosen.
  if (!Current.Active() && !ListMidiPorts(Current.Api).Error.empty()) {
    const auto works = std::find_if(apis.begin(), apis.end(), [](TMidiApi api) { return ListMidiPorts(api).Error.empty(); });
    if (works != apis.end()) chosen = *works;
  }
  const int current = cbApi->findData(static_cast<int>(chosen));
  // findData gives -1 for an API that is not in the box; the box then stays on its first entry, or
  // on no entry when it is empty.
  if (current >= 0) cbApi->setCurrentIndex(current);
  cbInput = new QComboBox(this);
  cbInput->setObjectName("cbInput");
  cbSecondInput = new QComboBox(this);
  cbSecondInput->setObjectName("cbSecondInput");
  cbOutput = new QComboBox(this);
  cbOutput->setObjectName("cbOutput");
  cbMode = new QComboBox(this);
  cbMode->setObjectName("cbMode");
  cbMode->addItem("Mackie Control", static_cast<int>(TMidiMode::Mackie));
  cbMode->addItem("Learned controls", static_cast<int>(TMidiMode::Learned));
  // These indexes follow the order of the two addItem calls above and must change with them.
  cbMode->setCurrentIndex(Current.Mode == TMidiMode::Mackie ? 0 : 1);
  lbPorts = new QLabel(this);
  lbPorts->setObjectName("lbPorts");
  lbPorts->setWordWrap(true);
  auto* status = new QLabel(Status, this);
  status->setObjectName("lbStatus");
  status->setWordWrap(true);

  auto* form = new QFormLayout;
  form->addRow("API:", cbApi);
  form->addRow("Input:", cbInput);
  form->addRow("Second input:", cbSecondInput);
  form->addRow("Output:", cbOutput);
  form->addRow("Mode:", cbMode);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Feedback to each learned control; it means something with learned controls only.
  const char* feedbackLabel = "Feedback:";
  for (int index = 0; index < kMixerControlCount; ++index) {
    const std::optional<TLearnedControl>& learned = Current.Learned[index];
    // Without a learned control there is no box, and the null left in cbFeedback is what
    // enableFeedback and GetSelection test for.
    if (!learned) continue;
    const auto control = static_cast<TMixerControl>(index);
    auto* box = new QCheckBox(QStringLiteral("Send %1 to its control (%2)")
                                  .arg(QString::fromStdString(ControlName(control)),
                                       QString::fromStdString(DescribeLearnedControl(*learned))),
                              this);
    box->setObjectName(QStringLiteral("cbFeedback-%1").arg(QString::fromStdString(ControlKey(control))));
    box->setChecked(learned->Feedback);
    form->addRow(feedbackLabel, box);
    feedbackLabel = "";
    cbFeedback[index] = box;
  }
  const auto enableFeedback = [this] {
    const bool learned = static_cast<TMidiMode>(cbMode->currentData().toInt()) == TMidiMode::Learned;
    for (QCheckBox* box : cbFeedback)
      if (box) box->setEnabled(learned);
  };
  connect(cbMode, &QComboBox::currentIndexChanged, this, enableFeedback);
  // Setting the mode above happened before the signal was connected, so the starting state has to
  // be applied by hand.
  enableFeedback();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(lbPorts);
  layout->addWidget(status);
  layout->addWidget(buttons);
  // Connected only after the API has been preselected and all the boxes and lbPorts exist:
  // ListPorts uses them, and an earlier connection would have run it during construction.
  connect(cbApi, &QComboBox::currentIndexChanged, this, [this] { ListPorts(); });
  ListPorts();
}

void TfrmMidi::ListPorts() {
  if (cbApi->count() == 0) {
    Fill(cbInput, {}, {});
    Fill(cbSecondInput, {}, {});
    Fill(cbOutput, {}, {});
    const std::string reason = MidiUnavailableReason();
    lbPorts->setText(reason.empty() ? QStringLiteral("No MIDI ports: this build of the mixer has no MIDI.")
                                    : QStringLiteral("No MIDI ports: %1.").arg(QString::fromStdString(reason)));
    return;
  }
  const auto api = static_cast<TMidiApi>(cbApi->currentData().toInt());
  const TMidiPortNames ports = ListMidiPorts(api);
  // Port names belong to one API, so the kept ones are looked up only under the API they were
  // saved with. Switching to another API shows "(none)" in all three boxes, and switching back
  // selects the saved ports again, not those picked in between.
  const bool same = api == FCurrent.Api;
  Fill(cbInput, ports.Inputs, same ? FCurrent.Input : std::string());
  Fill(cbSecondInput, ports.Inputs, same && !FCurrent.MoreInputs.empty() ? FCurrent.MoreInputs.front() : std::string());
  Fill(cbOutput, ports.Outputs, same ? FCurrent.Output : std::string());
  if (ports.Inputs.empty() && ports.Outputs.empty()) {
    lbPorts->setText(QStringLiteral("No MIDI ports through %1%2.")
                         .arg(MidiApiTitle(api),
                              ports.Error.empty() ? QString() : ": " + QString::fromStdString(ports.Error)));
  } else {
    lbPorts->setText(QString());
  }
}

TMidiSetup TfrmMidi::GetSelection() const {
  // Starting from the copy carries over what the dialog does not show, such as the learned
  // controls themselves. With no API to choose from, the copy's Api stays too.
  TMidiSetup setup = FCurrent;
  if (cbApi->count() > 0) setup.Api = static_cast<TMidiApi>(cbApi->currentData().toInt());
  setup.Input = Chosen(cbInput);
  setup.MoreInputs.clear();
  // Choosing the same port in both boxes yields one input, so it is not listed twice.
  if (const std::string second = Chosen(cbSecondInput); !second.empty() && second != setup.Input)
    setup.MoreInputs.push_back(second);
  setup.Output = Chosen(cbOutput);
  setup.Mode = static_cast<TMidiMode>(cbMode->currentData().toInt());
  // The boxes' state is stored in Mackie mode as well: a disabled check box still keeps its tick,
  // so the feedback choices survive a change of mode.
  for (int index = 0; index < kMixerControlCount; ++index)
    if (cbFeedback[index] && setup.Learned[index]) setup.Learned[index]->Feedback = cbFeedback[index]->isChecked();
  return setup;
}
