#include "app/mix_demo.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QFont>
#include <QMimeData>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <algorithm>
#include <chrono>

#include "app/notice.h"
#include "app/radio_group.h"
#include "app/scene_dialog_start.h"
#include "app/scene_file_io.h"
#include "app/track_bar.h"
#include "app/window_title.h"
#include "ctl/scene_file.h"
#include "link/fpga_com_base.h"
#include "midi/learning_notice.h"
#include "midi/midi_dialog.h"
#include "midi/midi_settings.h"
#include "mixer/coefficient_map.h"
#include "mixer/fader_law.h"
#include "mixer/gain_law.h"
#include "platform/device_name.h"
#include "serial/comselect.h"
#include "velquor_version.h"

namespace {

constexpr int kClientWidth = 337;
constexpr int kClientHeight = 265;
constexpr int kFontPixelHeight = 11;
constexpr int kPresetPort = 1;
// The track bars' geometry; each dB label is centred under its track bar, as
// wide as the widest text ("-10.0 dB", "-60,0 dB") needs in the condensed
// face, and narrow enough that neighbouring labels never overlap: the closest
// track bars stand 45 pixels apart.
constexpr int kTrackBarWidth = 22;
constexpr int kTrackBarHeight = 150;
constexpr int kTrackBarTop = 88;
constexpr int kValueLabelTop = 240;
constexpr int kValueLabelWidth = 44;
constexpr int kLabelHeight = 13;
// What the user is told after why there is no board.
constexpr const char* kWithoutBoard =
    "\n\nThe mixer works without a board until you start it again or choose \"Connect...\" in its menu.";
// Slider notifications this close to the end of start-up are ignored.
constexpr std::int64_t kGuardMs = 50;
constexpr const char* kSceneFilter = "Velquor scenes (*.vq);;All files (*)";
constexpr const char* kSceneSuffix = "vq";

// The one local file of a drag, when it is a scene (ends in .vq); empty otherwise.
QString DraggedScene(const QMimeData* Data) {
  if (!Data || !Data->hasUrls() || Data->urls().size() != 1 || !Data->urls().first().isLocalFile()) return {};
  const QString Path = Data->urls().first().toLocalFile();
  return QFileInfo(Path).suffix().compare(kSceneSuffix, Qt::CaseInsensitive) == 0 ? Path : QString();
}

// A path or file name as a message or the title shows it: legible, whatever its bytes.
QString Legible(const QString& Text, std::size_t MaxCharacters = platform::kLegiblePathCharacters) {
  return QString::fromStdString(platform::LegibleText(Text.toStdString(), MaxCharacters));
}
QString ShownPath(const QString& Path) { return Legible(QDir::toNativeSeparators(Path)); }

QString ErrorList(const std::vector<std::string>& Errors) {
  QString Text;
  for (const std::string& Error : Errors) Text += "\n" + QString::fromStdString(Error);
  return Text;
}

template <typename Widget>
Widget* Place(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* widget = new Widget(parent);
  widget->setObjectName(name);
  widget->setGeometry(left, top, width, height);
  return widget;
}

QLabel* PlaceLabel(QWidget* parent, const char* name, const char* text, int left, int top, int width, int height) {
  auto* label = Place<QLabel>(parent, name, left, top, width, height);
  label->setText(text);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// A heading sizes itself to its text, when the window shows (see
// TfrmMain::showEvent).
QLabel* PlaceHeading(QWidget* parent, const char* name, const char* text, int left, int top, int height) {
  return PlaceLabel(parent, name, text, left, top, 0, height);
}

// What a screen reader reads for a slider position: its gain in dB (the
// label's value, +12 at the top to -60 at the bottom). The position that a
// gain it sets goes to is the one every other surface takes for that gain
// (PositionOfGainDb, fader_law.h).
double GainDbOfPosition(int position) { return kGainDbSpan * LevelOfPosition(position) + kGainDbMin; }

// Position 0 at the top (the loudest), 1000 at the bottom; the arrow and
// page keys move the thumb by 1 and 2. A screen reader reads the position as
// its gain in dB, with the label's text.
TTrackBar* PlaceTrackBar(QWidget* parent, const char* name, const char* accessibleName, int left,
                         const QString& decimalPoint) {
  auto* slider = Place<TTrackBar>(parent, name, left, kTrackBarTop, kTrackBarWidth, kTrackBarHeight);
  slider->setRange(kSliderPositionMin, kSliderPositionMax);
  slider->setSingleStep(1);
  slider->setPageStep(2);
  slider->setTickPosition(QSlider::NoTicks);
  slider->setValue(kSliderPositionMin);
  slider->setAccessibleName(accessibleName);
  slider->SetAccessibleValue(
      {&GainDbOfPosition, &PositionOfGainDb,
       [decimalPoint](int position) { return LevelLabel(LevelOfPosition(position), decimalPoint); }});
  return slider;
}

// A dB label under the track bar that stands at trackBarLeft, its text centred.
QLabel* PlaceValueLabel(QWidget* parent, const char* name, int trackBarLeft) {
  const int left = trackBarLeft + kTrackBarWidth / 2 - kValueLabelWidth / 2;
  auto* label = PlaceLabel(parent, name, "0,0 dB", left, kValueLabelTop, kValueLabelWidth, kLabelHeight);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  return label;
}

// The monitor source buttons' group: just around the five buttons.
const QRect kMonitorGroupRect(19, 47, 226, 19);

// A button of the group at left, top within the window.
QRadioButton* PlaceMonitorButton(TRadioGroup* group, const char* name, const char* source, int left, int top) {
  auto* button = group->AddButton(name, QRect(QPoint(left, top) - kMonitorGroupRect.topLeft(), QSize(17, 17)));
  button->setAccessibleName(QStringLiteral("Monitor source: ") + QLatin1String(source));
  return button;
}

// Screen readers take the window for an application's window (a frame, whose
// title they announce), not for a pane inside one, as a plain QWidget reads.
QAccessibleInterface* MainWindowFactory(const QString& className, QObject* object) {
  if (className != QLatin1String(TfrmMain::staticMetaObject.className())) return nullptr;
  auto* window = qobject_cast<TfrmMain*>(object);
  return window ? new QAccessibleWidget(window, QAccessible::Window) : nullptr;
}

}  // namespace

std::int64_t TfrmMain::SteadyMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TfrmMain::TfrmMain(TTickSource TickSource, QWidget* Parent)
    : QWidget(Parent),
      FTickSource(std::move(TickSource)),
      FDecimalPoint(QLocale::system().decimalPoint()),
      FSession(std::make_unique<TMixerSession>()),
      FSurface(FSession->AddSurface()),
      FSceneSurface(FSession->AddSurface()) {
  static const bool accessibleAsWindow = [] {
    QAccessible::installFactory(&MainWindowFactory);
    return true;
  }();
  (void)accessibleAsWindow;
  CreateControls();
  ConnectHandlers();
  FormCreate();
  CreateMidi();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::CreateControls() {
  setObjectName("frmMain");
  UpdateTitle();
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(kClientWidth, kClientHeight);
  // Where Tahoma is missing, a condensed face keeps the dB texts closest to
  // the designed label widths.
  QFont font;
  font.setFamilies({"Tahoma", "DejaVu Sans Condensed", "Liberation Sans Narrow"});
  font.setPixelSize(kFontPixelHeight);
  setFont(font);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(kClientWidth / 2, kClientHeight / 2));

  btReset = Place<QPushButton>(this, "btReset", 8, 8, 75, 25);
  btReset->setText("Reset");
  btReset->setAccessibleDescription("Reload the mixing program");
  btMute = Place<QPushButton>(this, "btMute", 89, 8, 75, 25);
  btMute->setText("Mute");
  // Shown pressed while muted, and so told to screen readers, which read it
  // as "Mute", checked or not: the caption says what a click does, which
  // beside a checked state would read the wrong way round.
  btMute->setCheckable(true);
  btMute->setAccessibleName("Mute");
  // Enter presses the focused button, as Space does, as on Windows.
  btReset->setAutoDefault(true);
  btMute->setAutoDefault(true);
  DescribeMute();

  tbCh1 = PlaceTrackBar(this, "tbCh1", "Channel 1 gain", 19, FDecimalPoint);
  tbCh2 = PlaceTrackBar(this, "tbCh2", "Channel 2 gain", 65, FDecimalPoint);
  tbCh3 = PlaceTrackBar(this, "tbCh3", "Channel 3 gain", 111, FDecimalPoint);
  tbCh4 = PlaceTrackBar(this, "tbCh4", "Channel 4 gain", 156, FDecimalPoint);
  tbSum = PlaceTrackBar(this, "tbSum", "Sum gain", 228, FDecimalPoint);
  tbMon = PlaceTrackBar(this, "tbMon", "Monitor gain", 291, FDecimalPoint);

  // One parent, so checking one unchecks the others; none checked at first.
  // At 17 x 17 no caption shows, so only screen readers name the source.
  // The arrow keys go through them in this order.
  auto* monitorGroup = new TRadioGroup(this, "Monitor source", kMonitorGroupRect);
  monitorGroup->setObjectName("grpMonitor");
  rbMon1 = PlaceMonitorButton(monitorGroup, "rbMon1", "channel 1", 19, 49);
  rbMon2 = PlaceMonitorButton(monitorGroup, "rbMon2", "channel 2", 65, 49);
  rbMon3 = PlaceMonitorButton(monitorGroup, "rbMon3", "channel 3", 111, 49);
  rbMon4 = PlaceMonitorButton(monitorGroup, "rbMon4", "channel 4", 156, 49);
  rbMonMix = PlaceMonitorButton(monitorGroup, "rbMonMix", "the mix", 228, 47);

  lbMonitor = PlaceHeading(this, "lbMonitor", "Monitor", 291, 48, kLabelHeight);
  lbHdCh1 = PlaceHeading(this, "lbHdCh1", "Ch. 1", 16, 72, kLabelHeight);
  lbHdCh2 = PlaceHeading(this, "lbHdCh2", "Ch. 2", 64, 72, kLabelHeight);
  lbHdCh3 = PlaceHeading(this, "lbHdCh3", "Ch. 3", 104, 72, kLabelHeight);
  lbHdCh4 = PlaceHeading(this, "lbHdCh4", "Ch. 4", 152, 72, kLabelHeight);
  lbHdSum = PlaceHeading(this, "lbHdSum", "Summe", 224, 72, kLabelHeight);

  lbCh1 = PlaceValueLabel(this, "lbCh1", tbCh1->x());
  lbCh2 = PlaceValueLabel(this, "lbCh2", tbCh2->x());
  lbCh3 = PlaceValueLabel(this, "lbCh3", tbCh3->x());
  lbCh4 = PlaceValueLabel(this, "lbCh4", tbCh4->x());
  lbSum = PlaceValueLabel(this, "lbSum", tbSum->x());
  lbMon = PlaceValueLabel(this, "lbMon", tbMon->x());

  QWidget* tabOrder[] = {btReset, btMute, tbCh1, tbCh2, tbCh3, tbCh4, tbSum, tbMon,
                         rbMon1,  rbMon2, rbMon3, rbMon4, rbMonMix};
  for (std::size_t i = 1; i < std::size(tabOrder); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);

  // The context menu, and its keys wherever the focus is in the window.
  auto* openScene = new QAction("Open scene...", this);
  openScene->setObjectName("actOpenScene");
  openScene->setShortcut(QKeySequence::Open);
  connect(openScene, &QAction::triggered, this, [this] { AskOpenScene(); });
  auto* saveScene = new QAction("Save scene...", this);
  saveScene->setObjectName("actSaveScene");
  saveScene->setShortcut(QKeySequence::Save);
  connect(saveScene, &QAction::triggered, this, [this] { AskSaveScene(); });
  auto* connectBoard = new QAction("Connect...", this);
  connectBoard->setObjectName("actConnect");
  connect(connectBoard, &QAction::triggered, this, [this] { ShowConnectDialog(); });
  addActions({openScene, saveScene, connectBoard});
  // contextMenuEvent shows these actions, after the MIDI items of the
  // control under the pointer.
  setContextMenuPolicy(Qt::DefaultContextMenu);
  setAcceptDrops(true);
}

void TfrmMain::showEvent(QShowEvent* Event) {
  // Only when the window is about to show are the headings sized to their
  // texts: measuring a text loads the window's font, which would otherwise
  // be loaded while the port dialog waits to be drawn.
  for (QLabel* heading : {lbMonitor, lbHdCh1, lbHdCh2, lbHdCh3, lbHdCh4, lbHdSum})
    heading->resize(heading->sizeHint().width(), heading->height());
  QWidget::showEvent(Event);
}

void TfrmMain::ConnectHandlers() {
  connect(FSession.get(), &TMixerSession::Sent, this, [this](const TMixerStep& Step) { FollowStep(Step); });
  connect(FSession.get(), &TMixerSession::LinkChanged, this, [this](const TLinkState& Link) { FollowLink(Link); });
  connect(FSession.get(), &TMixerSession::SceneChanged, this, [this] { UpdateTitle(); });
  connect(btReset, &QPushButton::clicked, this, [this] { btResetClick(); });
  // A click toggles the button's pressed look first; a screen reader's
  // Toggle action does only that. Either way the click handler runs once,
  // and the session's mute then sets the caption and the look.
  connect(btMute, &QPushButton::toggled, this, [this](bool pressed) {
    if (pressed != State().Muted) btMuteClick();
  });
  // Every scroll notification of a track bar runs the handler once.
  for (TTrackBar* slider : {tbCh1, tbCh2, tbCh3, tbCh4, tbSum, tbMon})
    connect(slider, &TTrackBar::OnChange, this, [this, slider] { tbCh1Change(slider); });
  for (QRadioButton* button : {rbMon1, rbMon2, rbMon3, rbMon4, rbMonMix}) {
    // Only becoming checked counts; a click on the checked button does nothing.
    connect(button, &QRadioButton::toggled, this, [this, button](bool checked) {
      if (checked) rbMon1Click(button);
    });
  }
}

void TfrmMain::FormCreate() {
  int PortNumber = kPresetPort;
  int BaudRate = DefaultBaudRate;
  if (SelectComPort(PortNumber, BaudRate)) {
    FPortNumber = PortNumber;
    QString Error;
    // The user chose a port and expects a board there: say why there is none.
    if (!FSession->Open(PortNumber, Error)) QMessageBox::warning(this, kMixerProgramName, Error + kWithoutBoard);
  }
  FSession->RunStartup();
  FCreateTick = FTickSource();
}

void TfrmMain::FollowLink(const TLinkState& Link) {
  if (Link.Kind == TLinkState::TKind::Open)
    FTitleParts.PortNumber = Link.PortNumber;
  else
    FTitleParts.PortNumber.reset();
  UpdateTitle();
  // Once, after the event whose write found the device gone or stalled.
  if (Link.Kind == TLinkState::TKind::Lost) QMessageBox::warning(this, kMixerProgramName, Link.Reason + kWithoutBoard);
}

void TfrmMain::ShowConnectDialog() {
  int PortNumber = FPortNumber > 0 ? FPortNumber : kPresetPort;
  int BaudRate = DefaultBaudRate;
  if (!SelectComPort(PortNumber, BaudRate)) return;
  FPortNumber = PortNumber;
  QString Error;
  if (!FSession->Reconnect(PortNumber, Error)) QMessageBox::warning(this, kMixerProgramName, Error + kWithoutBoard);
}

void TfrmMain::UpdateTitle() {
  FTitleParts.SceneName = FSession->SceneName();
  FTitleParts.SceneModified = FSession->SceneModified();
  setWindowTitle(MixerWindowTitle(FTitleParts));
}

bool TfrmMain::OpenScene(const QString& Path, QString& Error) {
  const QString Shown = ShownPath(Path);
  std::string Text;
  QString Reason;
  if (!ReadSceneText(Path, Text, Reason)) {
    Error = QString("Cannot open the scene %1: %2").arg(Shown, Reason);
    return false;
  }
  std::vector<TCtlStateChange> Changes;
  std::vector<std::string> Errors;
  if (!ReadScene(Legible(QFileInfo(Path).fileName()).toStdString(), Text, Changes, Errors)) {
    Error = QString("The scene %1 was not opened, and nothing was changed:").arg(Shown) + ErrorList(Errors);
    return false;
  }
  const TMixerState Target = StateAfterScene(State(), Changes);
  FSession->ApplyState(FSceneSurface, Target);
  UseScene(Path, Target);
  return true;
}

bool TfrmMain::SaveScene(const QString& Path, QString& Error) {
  const QString Header = QString("velquor_mix_demo %1 scene, saved %2\n"
                                 "Send it to a board with: velquor_ctl --script FILE; or open it in the mixer.")
                             .arg(VELQUOR_VERSION, QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
  const std::string Scene = SceneOfState(State(), Header.toStdString());
  QString Reason;
  if (!WriteSceneText(Path, Scene, Reason)) {
    Error = QString("Cannot save the scene %1: %2.").arg(ShownPath(Path), Reason);
    return false;
  }
  UseScene(Path, State());
  return true;
}

void TfrmMain::OpenSceneAndTell(const QString& Path) {
  QString Error;
  if (!OpenScene(Path, Error)) QMessageBox::warning(this, kMixerProgramName, Error);
}

void TfrmMain::UseScene(const QString& Path, const TMixerState& State) {
  FScenePath = Path;
  FSession->UseScene(Legible(QFileInfo(Path).fileName()), State);
}

void TfrmMain::AskOpenScene() {
  const QString Path = QFileDialog::getOpenFileName(this, "Open scene", SceneOpenStart(FScenePath), kSceneFilter);
  if (!Path.isEmpty()) OpenSceneAndTell(Path);
}

void TfrmMain::AskSaveScene() {
  QFileDialog Dialog(this, "Save scene", SceneSaveStart(FScenePath, "scene.vq"), kSceneFilter);
  Dialog.setAcceptMode(QFileDialog::AcceptSave);
  Dialog.setDefaultSuffix(kSceneSuffix);
  if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return;
  QString Error;
  if (!SaveScene(Dialog.selectedFiles().first(), Error)) QMessageBox::warning(this, kMixerProgramName, Error);
}

void TfrmMain::FollowStep(const TMixerStep& Step) {
  const std::array<TTrackBar*, kMixerOutputCount> faders = Faders();
  for (std::size_t index = 0; index < faders.size(); ++index) {
    const TSurfaceId from = Step.FaderFrom[index];
    if (from != kUntouched && from != FSurface) faders[index]->SetPositionQuietly(Step.State.Positions[index]);
  }
  if (Step.MonitorSourceFrom != kUntouched && Step.MonitorSourceFrom != FSurface)
    ShowMonitorSource(Step.State.MonitorSource);
  WriteAllLabels();
  ShowMute();
  UpdateTitle();
}

void TfrmMain::ShowMonitorSource(std::int32_t Source) {
  // Checked without a click of its own: the source has been sent.
  for (auto [button, source] : MonitorButtons()) {
    const QSignalBlocker quiet(button);
    if (source == Source) {
      button->setChecked(true);
    } else if (button->isChecked()) {
      // No source: no button stays checked.
      button->setAutoExclusive(false);
      button->setChecked(false);
      button->setAutoExclusive(true);
    }
  }
}

void TfrmMain::ShowMute() {
  const bool muted = State().Muted;
  // Screen readers hear of the caption only when it changes.
  if (btMute->isChecked() == muted && (btMute->text() == "Unmute") == muted) return;
  btMute->setText(muted ? "Unmute" : "Mute");
  btMute->setChecked(muted);
  DescribeMute();
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* Event) {
  if (!DraggedScene(Event->mimeData()).isEmpty()) Event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* Event) {
  const QString Path = DraggedScene(Event->mimeData());
  if (Path.isEmpty()) return;
  Event->acceptProposedAction();
  OpenSceneAndTell(Path);
}

void TfrmMain::tbCh1Change(QObject* Sender) {
  if (FCreateTick) {
    const std::int64_t sinceStartup = FTickSource() - *FCreateTick;
    if (sinceStartup >= -kGuardMs && sinceStartup <= kGuardMs) return;
  }
  const std::pair<TTrackBar*, TMixerOutput> outputs[] = {
      {tbCh1, TMixerOutput::Ch1}, {tbCh2, TMixerOutput::Ch2}, {tbCh3, TMixerOutput::Ch3},
      {tbCh4, TMixerOutput::Ch4}, {tbSum, TMixerOutput::Sum}, {tbMon, TMixerOutput::Mon}};
  // The level law makes the stored level of the position alone.
  for (auto [slider, output] : outputs) {
    if (Sender == slider) {
      FSession->MoveFader(FSurface, output, slider->value());
      return;
    }
  }
}

void TfrmMain::WriteAllLabels() {
  QLabel* const labels[] = {lbCh1, lbCh2, lbCh3, lbCh4, lbSum, lbMon};
  static_assert(std::size(labels) == kMixerOutputCount);
  // A label's text follows from its level alone, so only a label whose
  // level differs from the one it shows needs its text made again.
  for (std::size_t column = 0; column < std::size(labels); ++column) {
    QLabel* const label = labels[column];
    const float level = State().Level(kMixerOutputs[column]);
    if (FLabelLevels[column] == level) continue;
    label->setText(LevelLabel(level, FDecimalPoint));
    FLabelLevels[column] = level;
  }
}

void TfrmMain::DescribeMute() {
  btMute->setAccessibleDescription(btMute->text() == "Mute" ? "Mute the outputs" : "Unmute the outputs");
}

void TfrmMain::btMuteClick() { FSession->ToggleMute(FSurface); }

void TfrmMain::btResetClick() { FSession->ReloadProgram(FSurface); }

void TfrmMain::rbMon1Click(QObject* Sender) {
  for (auto [button, source] : MonitorButtons()) {
    if (Sender == button) {
      FSession->ChooseMonitorSource(FSurface, source);
      return;
    }
  }
}

std::array<std::pair<QRadioButton*, std::int32_t>, 5> TfrmMain::MonitorButtons() const {
  return {{{rbMon1, kMonitorSourceCh1},
           {rbMon2, kMonitorSourceCh2},
           {rbMon3, kMonitorSourceCh3},
           {rbMon4, kMonitorSourceCh4},
           {rbMonMix, kMonitorSourceMix}}};
}

std::array<TTrackBar*, kMixerOutputCount> TfrmMain::Faders() const {
  return {tbCh1, tbCh2, tbCh3, tbCh4, tbSum, tbMon};
}

void TfrmMain::CreateMidi() {
  FMidi = std::make_unique<TMidiSurface>(*FSession);
  new TLearningNotice(*this, *FMidi);
  connect(FMidi.get(), &TMidiSurface::Lost, this, [this](const QString& Message) { TellMidi(Message); });
  connect(FMidi.get(), &TMidiSurface::Retaken, this, [this](const QString& Message) { TellMidi(Message, false); });
  // The ports of this run may be the command line's: only what was learned is kept.
  connect(FMidi.get(), &TMidiSurface::LearnedChanged, this, [this] {
    if (!WriteLearnedMidiControls(FMidi->Setup().Learned))
      TellMidi("The MIDI controls could not be kept for the next start: the settings cannot be written.");
  });
  FMidiAction = new QAction("MIDI...", this);
  FMidiAction->setObjectName("actMidi");
  FMidiAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
  connect(FMidiAction, &QAction::triggered, this, [this] { ShowMidiDialog(); });
  addAction(FMidiAction);
}

void TfrmMain::TellMidi(const QString& Message, bool Problem) {
  // One notice, not modal: the window's controls and the watch on the ports
  // go on while it is open, and what it tells next replaces what it told.
  if (!FMidiNotice) {
    FMidiNotice = NewNotice(*this, kMixerProgramName, QString(), "msgMidi", QMessageBox::NoIcon);
  }
  FMidiNotice->setIcon(Problem ? QMessageBox::Warning : QMessageBox::Information);
  FMidiNotice->setText(Message);
  FMidiNotice->show();
  FMidiNotice->raise();
}

void TfrmMain::StartMidi(const TMidiSetup& Setup) {
  QString error;
  if (!FMidi->Connect(Setup, error)) {
    // Told once the window is up, not in front of it.
    QMetaObject::invokeMethod(this, [this, error] { TellMidi(error); }, Qt::QueuedConnection);
  }
}

void TfrmMain::ShowMidiDialog() {
  QString status;
  if (!FMidi->InputName().isEmpty()) status += QStringLiteral("Input: %1. ").arg(FMidi->InputName());
  if (!FMidi->OutputName().isEmpty()) status += QStringLiteral("Output: %1. ").arg(FMidi->OutputName());
  if (const std::uint64_t dropped = FMidi->DroppedMessages())
    status += QStringLiteral("%1 MIDI messages came faster than the mixer could take them in.").arg(dropped);
  TMidiSetup current = FMidi->Setup();
  const std::vector<TMidiApi> apis = MidiApis();
  if (!apis.empty() && std::find(apis.begin(), apis.end(), current.Api) == apis.end()) current.Api = apis.front();
  TfrmMidi dialog(current, status, this);
  if (dialog.exec() != QDialog::Accepted) return;
  const TMidiSetup setup = dialog.GetSelection();
  StartMidi(setup);
  if (!WriteMidiSettings(setup))
    TellMidi("The MIDI set-up could not be kept for the next start: the settings cannot be written.");
}

std::optional<TMixerControl> TfrmMain::MidiControlOf(const QWidget* Widget) const {
  const std::array<TTrackBar*, kMixerOutputCount> faders = Faders();
  for (std::size_t index = 0; index < faders.size(); ++index)
    if (faders[index] == Widget) return FaderAt(static_cast<int>(index));
  if (Widget == btMute) return TMixerControl::Mute;
  if (Widget == btReset) return TMixerControl::Reset;
  for (auto [button, source] : MonitorButtons())
    if (button == Widget) return MonitorButton(source);
  return std::nullopt;
}

void TfrmMain::contextMenuEvent(QContextMenuEvent* Event) {
  QMenu menu(this);
  menu.setObjectName("mnuWindow");
  if (const std::optional<TMixerControl> control = MidiControlOf(childAt(Event->pos()))) {
    // A Mackie Control surface has its own mapping.
    if (FMidi->Setup().Mode == TMidiMode::Learned) {
      QAction* learn = menu.addAction("Learn MIDI control");
      learn->setObjectName("actLearnMidi");
      connect(learn, &QAction::triggered, this, [this, control] { FMidi->Learn(*control); });
    }
    if (const std::optional<TLearnedControl> learned = FMidi->LearnedFor(*control)) {
      QAction* forget = menu.addAction(
          QStringLiteral("Forget MIDI control (%1)").arg(QString::fromStdString(DescribeLearnedControl(*learned))));
      forget->setObjectName("actForgetMidi");
      connect(forget, &QAction::triggered, this, [this, control] { FMidi->Forget(*control); });
    }
    menu.addSeparator();
  }
  menu.addActions(actions());
  menu.exec(Event->globalPos());
}
