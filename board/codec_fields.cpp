/*
 * Puts a register value into words from a fixed table that gives each register's fields, their
 * bits and a function that words the field's value. FieldsOf walks the value from its top bit
 * down, cuts out each field with a mask and a shift, and calls that function on the result. Set
 * bits that the table does not name become entries of their own, so they still show up. Nothing
 * here changes after the table is built on first use.
 */
#include "board/codec_fields.h"


#include "board/text_format.h"

namespace codec_fields {

namespace {

using TMeaning = std::string (*)(int Value);

// High and Low are both inclusive, and Meaning gets the field's value already shifted down to bit
// 0.
struct TFieldSpec {
  const char* Name;
  int High;
  int Low;
  TMeaning Meaning;
};

std::string OnOff(int Value) { return Value ? "on" : "off"; }
std::string SetClear(int Value) { return Value ? "set" : "clear"; }
std::string PoweredDown(int Value) { return Value ? "powered down" : "powered"; }

std::string Db(double Db) {
  std::string Text;
  text_format::AppendFixed(Text, Db, 1, true);
  return Text + " dB";
}

std::string Code(int Value, int Digits) {
  std::string Text = "0x";
  text_format::AppendHex(Text, static_cast<std::uint64_t>(Value), static_cast<std::size_t>(Digits));
  return Text;
}

// Line input volume: 0 dB at code 0x17, in steps of 1.5 dB.
constexpr int LineInputZeroDb = 0x17;
// Code 0x00 is 23 steps below zero, -34.5 dB; the highest five-bit code, 0x1F, is 8 steps above
// it, 12 dB.
constexpr double LineInputStepDb = 1.5;
std::string LineInputVolume(int Value) { return Code(Value, 2) + ": " + Db((Value - LineInputZeroDb) * LineInputStepDb); }

// Headphone volume: 0 dB at code 0x79, in steps of 1 dB; below 0x30 silent.
constexpr int HeadphoneZeroDb = 0x79;
// The lowest audible code is 0x30, 48 - 121 = -73 dB; 0x2F already reads as muted, and 0x7F gives
// 6 dB.
constexpr int HeadphoneLowest = 0x30;
std::string HeadphoneVolume(int Value) {
  return Code(Value, 2) + ": " + (Value < HeadphoneLowest ? std::string("muted") : Db(Value - HeadphoneZeroDb));
}

std::string BothChannels(int Value) { return Value ? "both channels at once" : "this channel only"; }
std::string Muted(int Value) { return Value ? "muted" : "not muted"; }
std::string AdcInput(int Value) { return Value ? "microphone" : "line input"; }
std::string DacSelect(int Value) { return Value ? "DAC to the output" : "DAC off the output"; }
// The four settings of a two-bit field, by its value.
using TFourSettings = const char* const[4];
// The position in these arrays is the field's value, so their order must not change: value 2 of
// the de-emphasis field is "44.1 kHz".
constexpr TFourSettings SidetoneSteps = {"-6 dB", "-9 dB", "-12 dB", "-15 dB"};
constexpr TFourSettings DeemphasisRates = {"off", "32 kHz", "44.1 kHz", "48 kHz"};
constexpr TFourSettings Formats = {"right justified", "left justified", "I2S", "DSP"};
constexpr TFourSettings WordLengths = {"16 bits", "20 bits", "24 bits", "32 bits"};
// The array is a template argument because a TMeaning takes only the value; each array thus gets a
// plain function of its own that fits the table.
template <const TFourSettings& Settings>
std::string OneOf(int Value) {
  // The mask keeps the index within the four entries whatever is passed.
  return Settings[Value & 3];
}
std::string Master(int Value) { return Value ? "master (drives its clocks)" : "slave"; }
std::string ClockMode(int Value) { return Value ? "USB" : "normal"; }
std::string Oversampling(int Value) { return Value ? "384 fs" : "256 fs"; }
std::string Divided(int Value) { return Value ? "divided by 2" : "not divided"; }
std::string Number(int Value) { return std::to_string(Value); }
std::string Active(int Value) { return Value ? "active" : "inactive"; }
std::string Reset(int Value) { return Value == 0 ? "0 resets the codec" : "no reset (only 0 resets)"; }
// Three digits hold the largest nine-bit value, 0x1FF.
std::string Unknown(int Value) { return Code(Value, 3); }

struct TRegisterSpec {
  int Register;
  std::vector<TFieldSpec> Fields;
};

// Within a register, fields must be listed from the highest bit down and must not overlap.
// FieldsOf waits for one field at a time, so a field listed too late would never match and would
// hold back those after it.
const std::vector<TRegisterSpec>& Registers() {
  static const std::vector<TRegisterSpec> Table = {
      {0, {{"load both channels", 8, 8, BothChannels}, {"mute", 7, 7, Muted}, {"volume", 4, 0, LineInputVolume}}},
      {1, {{"load both channels", 8, 8, BothChannels}, {"mute", 7, 7, Muted}, {"volume", 4, 0, LineInputVolume}}},
      {2, {{"load both channels", 8, 8, BothChannels}, {"zero-cross detection", 7, 7, OnOff},
           {"volume", 6, 0, HeadphoneVolume}}},
      {3, {{"load both channels", 8, 8, BothChannels}, {"zero-cross detection", 7, 7, OnOff},
           {"volume", 6, 0, HeadphoneVolume}}},
      {4, {{"sidetone attenuation", 7, 6, OneOf<SidetoneSteps>}, {"sidetone", 5, 5, OnOff}, {"DAC select", 4, 4, DacSelect},
           {"bypass", 3, 3, OnOff}, {"ADC input", 2, 2, AdcInput}, {"microphone mute", 1, 1, Muted},
           {"microphone boost", 0, 0, OnOff}}},
      {5, {{"DAC soft mute", 3, 3, OnOff}, {"de-emphasis", 2, 1, OneOf<DeemphasisRates>},
           {"ADC high-pass filter control", 0, 0, SetClear}}},
      {6, {{"power off", 7, 7, PoweredDown}, {"clock output", 6, 6, PoweredDown}, {"oscillator", 5, 5, PoweredDown},
           {"outputs", 4, 4, PoweredDown}, {"DAC", 3, 3, PoweredDown}, {"ADC", 2, 2, PoweredDown},
           {"microphone input", 1, 1, PoweredDown}, {"line input", 0, 0, PoweredDown}}},
      {7, {{"bit clock inverted", 7, 7, SetClear}, {"master mode", 6, 6, Master}, {"left/right swap", 5, 5, SetClear},
           {"left/right phase", 4, 4, SetClear}, {"word length", 3, 2, OneOf<WordLengths>}, {"format", 1, 0, OneOf<Formats>}}},
      {8, {{"clock output divided", 7, 7, Divided}, {"clock input divided", 6, 6, Divided},
           {"sample-rate code", 5, 2, Number}, {"base oversampling rate", 1, 1, Oversampling},
           {"clock mode", 0, 0, ClockMode}}},
      {9, {{"interface", 0, 0, Active}}},
      {15, {{"reset", 8, 0, Reset}}},
  };
  return Table;
}

// For bits 7..6: (1 << 2) - 1 = 3, shifted up by 6, gives 0xC0.
int MaskOf(int High, int Low) { return ((1 << (High - Low + 1)) - 1) << Low; }

}  // namespace

int FieldMask(const TField& Field) { return MaskOf(Field.High, Field.Low); }

std::vector<TField> FieldsOf(int Register, int Value) {
  // Bits above the ninth are dropped first, so they reach neither the fields nor the text for an
  // unknown register.
  Value &= (1 << ValueBits) - 1;
  const TRegisterSpec* Spec = nullptr;
  for (const TRegisterSpec& Each : Registers())
    if (Each.Register == Register) Spec = &Each;
  if (!Spec) return {{"value", ValueBits - 1, 0, Value, Unknown(Value)}};
  std::vector<TField> Fields;
  // Collects the bits that belong to fields, so that the walk can tell a field's lower bits from
  // unnamed ones.
  int Named = 0;
  for (const TFieldSpec& Field : Spec->Fields) Named |= MaskOf(Field.High, Field.Low);
  std::size_t Next = 0;
  // Register 5 holding 0x015: bits 8 to 5 are unnamed and clear and give nothing, bit 4 gives "bit
  // 4", bit 3 is soft mute "off", bits 2..1 hold 2, "44.1 kHz", and bit 0 is "set".
  for (int Bit = ValueBits - 1; Bit >= 0; --Bit) {
    if (Next < Spec->Fields.size() && Spec->Fields[Next].High == Bit) {
      const TFieldSpec& Field = Spec->Fields[Next++];
      const int FieldValue = (Value & MaskOf(Field.High, Field.Low)) >> Field.Low;
      Fields.push_back({Field.Name, Field.High, Field.Low, FieldValue, Field.Meaning(FieldValue)});
    } else if (!(Named & (1 << Bit)) && (Value & (1 << Bit))) {
      // Only set bits get here, so the number of fields returned can vary with the value.
      Fields.push_back({"bit " + std::to_string(Bit), Bit, Bit, 1, "set (no field of the map)"});
    }
  }
  return Fields;
}

std::string BitText(int Value) {
  std::string Text;
  for (int Bit = ValueBits - 1; Bit >= 0; --Bit) {
    Text += (Value >> Bit) & 1 ? '1' : '0';
    // A space follows bits 8 and 4 but not bit 0, so the text has no trailing space: 0x0C2 gives
    // "0 1100 0010".
    if (Bit % 4 == 0 && Bit > 0) Text += ' ';
  }
  return Text;
}

}  // namespace codec_fields
