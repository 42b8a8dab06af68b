// Whether a gamma and masking parameter file can be used, judged by the rules its blocks keep:
// the file is exactly as long as its blocks reach; a masking matrix has a divisor, coefficients
// below four times it (the device form's limit), and keeps grey grey (each output's R, G and B
// terms add up to the divisor, its square and product terms to 0, within 1/64 of the
// divisor); a base gamma table never falls and runs from the lower half of the scale into the
// upper; a tone record has 2 to 15 points on the 0..65535 scale with x rising. The database's
// reader and the data builder (tools/parambuild) both hold files to these rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Empty when the file of this item of STR# 16060 (3, 6, 8 or 10), as stored (big-endian
// words; the tone records in host order), can be used; else what is wrong with it.
std::string ParamDBFileFault(int16_t item, const uint8_t* bytes, size_t size);
// The length of the file of this item: where its last block ends (0 for no such item).
uint32_t ParamDBFileSize(int16_t item);
