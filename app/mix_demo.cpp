#include "app/mix_demo.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <chrono>

#include "app/coefficient_map.h"
#include "app/gain_law.h"
#include "app/mixer_program.h"
#include "link/fpga_com_base.h"
#include "link/fpga_velquor.h"
#include "platform/port_table.h"
#include "platform/win32_serial.h"
#include "serial/comselect.h"

namespace {

constexpr int kClientWidth = 337;
constexpr int kClientHeight = 265;
constexpr int kFontPixelHeight = 11;
constexpr std::uint8_t kProcessorAddress = 0xF1;
constexpr int kStartupPosition = 166;
constexpr int kPresetPort = 1;
// Slider notifications this close to the end of start-up are ignored.
constexpr std::int64_t kGuardMs = 50;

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

// A heading sizes itself to its text.
QLabel* PlaceHeading(QWidget* parent, const char* name, const char* text, int left, int top, int height) {
  auto* label = PlaceLabel(parent, name, text, left, top, 0, height);
  label->resize(label->sizeHint().width(), height);
  return label;
}

// Position 0 at the top (the loudest), 1000 at the bottom; the arrow and
// page keys move the thumb in their own direction by 1 and 2.
QSlider* PlaceTrackBar(QWidget* parent, const char* name, int left, int top) {
  auto* slider = Place<QSlider>(parent, name, left, top, 22, 150);
  slider->setOrientation(Qt::Vertical);
  slider->setRange(kSliderPositionMin, kSliderPositionMax);
  slider->setSingleStep(1);
  slider->setPageStep(2);
  slider->setInvertedAppearance(true);
  slider->setInvertedControls(true);
  slider->setTickPosition(QSlider::NoTicks);
  slider->setValue(kSliderPositionMin);
  return slider;
}

}  // namespace

std::int64_t TfrmMain::SteadyMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TfrmMain::TfrmMain(TTickSource TickSource, QWidget* Parent) : QWidget(Parent), FTickSource(std::move(TickSource)) {
  CreateControls();
  ConnectHandlers();
  FormCreate();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::CreateControls() {
  setObjectName("frmMain");
  setWindowTitle("Velquor Mixer Demo");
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
  btMute = Place<QPushButton>(this, "btMute", 89, 8, 75, 25);
  btMute->setText("Mute");

  tbCh1 = PlaceTrackBar(this, "tbCh1", 19, 88);
  tbCh2 = PlaceTrackBar(this, "tbCh2", 65, 88);
  tbCh3 = PlaceTrackBar(this, "tbCh3", 111, 88);
  tbCh4 = PlaceTrackBar(this, "tbCh4", 156, 88);
  tbSum = PlaceTrackBar(this, "tbSum", 228, 88);
  tbMon = PlaceTrackBar(this, "tbMon", 291, 88);

  // One parent, so checking one unchecks the others; none checked at first.
  rbMon1 = Place<QRadioButton>(this, "rbMon1", 19, 49, 17, 17);
  rbMon2 = Place<QRadioButton>(this, "rbMon2", 65, 49, 17, 17);
  rbMon3 = Place<QRadioButton>(this, "rbMon3", 111, 49, 17, 17);
  rbMon4 = Place<QRadioButton>(this, "rbMon4", 156, 49, 17, 17);
  rbMonMix = Place<QRadioButton>(this, "rbMonMix", 228, 47, 17, 17);

  lbMonitor = PlaceHeading(this, "lbMonitor", "Monitor", 291, 48, 13);
  lbHdCh1 = PlaceHeading(this, "lbHdCh1", "Ch. 1", 16, 72, 13);
  lbHdCh2 = PlaceHeading(this, "lbHdCh2", "Ch. 2", 64, 72, 13);
  lbHdCh3 = PlaceHeading(this, "lbHdCh3", "Ch. 3", 104, 72, 13);
  lbHdCh4 = PlaceHeading(this, "lbHdCh4", "Ch. 4", 152, 72, 13);
  lbHdSum = PlaceHeading(this, "lbHdSum", "Summe", 224, 72, 13);

  lbCh1 = PlaceLabel(this, "lbCh1", "0,0 dB", 16, 240, 31, 13);
  lbCh2 = PlaceLabel(this, "lbCh2", "0,0 dB", 64, 240, 31, 13);
  lbCh3 = PlaceLabel(this, "lbCh3", "0,0 dB", 112, 240, 31, 13);
  lbCh4 = PlaceLabel(this, "lbCh4", "0,0 dB", 152, 240, 37, 13);
  lbSum = PlaceLabel(this, "lbSum", "0,0 dB", 224, 240, 37, 13);
  lbMon = PlaceLabel(this, "lbMon", "0,0 dB", 288, 240, 37, 13);

  QWidget* tabOrder[] = {btReset, btMute, tbCh1, tbCh2, tbCh3, tbCh4, tbSum, tbMon,
                         rbMon1,  rbMon2, rbMon3, rbMon4, rbMonMix};
  for (std::size_t i = 1; i < std::size(tabOrder); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

void TfrmMain::ConnectHandlers() {
  connect(btReset, &QPushButton::clicked, this, [this] { btResetClick(); });
  connect(btMute, &QPushButton::clicked, this, [this] { btMuteClick(); });
  for (QSlider* slider : {tbCh1, tbCh2, tbCh3, tbCh4, tbSum, tbMon}) {
    // A new position, set by the user or by the program, notifies at once;
    // so does the end of a drag, which carries no new position.
    connect(slider, &QSlider::valueChanged, this, [this, slider] { tbCh1Change(slider); });
    connect(slider, &QSlider::sliderReleased, this, [this, slider] { tbCh1Change(slider); });
  }
  for (QRadioButton* button : {rbMon1, rbMon2, rbMon3, rbMon4, rbMonMix}) {
    // Only becoming checked counts; a click on the checked button does nothing.
    connect(button, &QRadioButton::toggled, this, [this, button](bool checked) {
      if (checked) rbMon1Click(button);
    });
  }
}

void TfrmMain::FormCreate() {
  FComBase = std::make_unique<TFPGACOMBase>();
  int PortNumber = kPresetPort;
  int BaudRate = DefaultBaudRate;
  if (SelectComPort(PortNumber, BaudRate) && !FComBase->Connect(static_cast<std::uint8_t>(PortNumber))) {
    // The user chose a port and expects a board there: say why there is none.
    QMessageBox::warning(this, windowTitle(),
                         QString::fromStdString(platform::DescribeOpenFailure(PortNumber, win32::GetLastError())) +
                             "\n\nThe mixer works without a board until you start it again.");
  }
  FProcessor = std::make_unique<TFPGAVelquor>(FComBase.get());
  FProcessor->SetAddress(kProcessorAddress);
  FProcessor->InitCodecs();
  LoadMixerProgram();
  for (QSlider* slider : {tbCh1, tbCh2, tbCh3, tbCh4, tbSum, tbMon}) slider->setValue(kStartupPosition);
  SendAllCoefficients();
  FCreateTick = FTickSource();
}

void TfrmMain::tbCh1Change(QObject* Sender) {
  if (FCreateTick) {
    const std::int64_t sinceStartup = FTickSource() - *FCreateTick;
    if (sinceStartup >= -kGuardMs && sinceStartup <= kGuardMs) return;
  }
  const std::pair<QSlider*, float*> levels[] = {{tbCh1, &FLevelCh1}, {tbCh2, &FLevelCh2}, {tbCh3, &FLevelCh3},
                                                {tbCh4, &FLevelCh4}, {tbSum, &FLevelSum}, {tbMon, &FLevelMon}};
  for (auto [slider, level] : levels) {
    if (Sender == slider) {
      *level = LevelOfPosition(slider->value());
      break;
    }
  }
  WriteAllLabels();
  SendAllCoefficients();
}

void TfrmMain::WriteAllLabels() {
  lbCh1->setText(LevelLabel(FLevelCh1));
  lbCh2->setText(LevelLabel(FLevelCh2));
  lbCh3->setText(LevelLabel(FLevelCh3));
  lbCh4->setText(LevelLabel(FLevelCh4));
  lbSum->setText(LevelLabel(FLevelSum));
  lbMon->setText(LevelLabel(FLevelMon));
}

void TfrmMain::btMuteClick() {
  btMute->setText(btMute->text() == "Mute" ? "Unmute" : "Mute");
  FProcessor->SetMute(btMute->text() == "Unmute");
}

void TfrmMain::btResetClick() { LoadMixerProgram(); }

void TfrmMain::rbMon1Click(QObject* Sender) {
  const std::pair<QRadioButton*, std::int32_t> sources[] = {
      {rbMon1, kMonitorSourceCh1},
      {rbMon2, kMonitorSourceCh2},
      {rbMon3, kMonitorSourceCh3},
      {rbMon4, kMonitorSourceCh4},
      {rbMonMix, kMonitorSourceMix}};
  for (auto [button, source] : sources) {
    if (Sender == button) {
      FMonitorSource = source;
      break;
    }
  }
  SendAllCoefficients();
}

void TfrmMain::SendAllCoefficients() {
  SetGainDb(kCoefCh1Gain, GainDbOfLevel(FLevelCh1));
  SetGainDb(kCoefCh2Gain, GainDbOfLevel(FLevelCh2));
  SetGainDb(kCoefCh3Gain, GainDbOfLevel(FLevelCh3));
  SetGainDb(kCoefCh4Gain, GainDbOfLevel(FLevelCh4));
  SetMonitorSource(kCoefMonitorCh1, FMonitorSource == kMonitorSourceCh1);
  SetMonitorSource(kCoefMonitorCh2, FMonitorSource == kMonitorSourceCh2);
  SetMonitorSource(kCoefMonitorCh3, FMonitorSource == kMonitorSourceCh3);
  SetMonitorSource(kCoefMonitorCh4, FMonitorSource == kMonitorSourceCh4);
  SetMonitorSource(kCoefMonitorMix, FMonitorSource == kMonitorSourceMix);
  SetGainDb(kCoefSumGain, GainDbOfLevel(FLevelSum));
  SetGainDb(kCoefSumGain2, GainDbOfLevel(FLevelSum));
  SetGainDb(kCoefMonitorGain, GainDbOfLevel(FLevelMon));
}

void TfrmMain::SetGainDb(std::uint8_t Index, float GainDb) {
  FProcessor->WriteCoefficient(Index, CoefficientOfGainDb(GainDb));
}

void TfrmMain::SetMonitorSource(std::uint8_t Index, bool Selected) {
  FProcessor->WriteCoefficient(Index, Selected ? kCoefficientOne : kCoefficientOff);
}

void TfrmMain::LoadMixerProgram() {
  FProcessor->BeginProgram(MixerProgramStart);
  for (std::uint32_t word : MixerProgramImage) FProcessor->ProgramWord(word);
  FProcessor->EndProgram();
}
