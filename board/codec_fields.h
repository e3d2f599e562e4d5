// The codec registers' bits by name: each register that the mixer sets, as
// the fields of the codecs' register map, with what a value of each field
// selects ("volume 0x17: 0.0 dB", "format: I2S"). The board's own reading of
// the codecs' map; the bits no field names are listed as such. Plain C++.
#pragma once

#include <string>
#include <vector>

namespace codec_fields {

inline constexpr int ValueBits = 9;  // a register holds the low 9 bits of a word

struct TField {
  std::string Name;     // "left line input volume"
  int High = 0;         // its bits, High down to Low
  int Low = 0;
  int Value = 0;        // the field's bits of the register value
  std::string Meaning;  // "0.0 dB", "on", "I2S"
};

// The fields of Register holding Value, from the highest bits down; bits
// that no field names come as fields "bit N" of their own when set. An
// unknown register is one field of all nine bits.
std::vector<TField> FieldsOf(int Register, int Value);
// The mask of Field's bits within the register value.
int FieldMask(const TField& Field);
// "1 0001 0111": the nine bits, highest first, grouped as in a data sheet.
std::string BitText(int Value);

}  // namespace codec_fields
