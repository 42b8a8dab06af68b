// The framework's one export: the entry table the data-source bundle binds by name.
#include "framework/twain/TPM.h"

extern "C" __attribute__((visibility("default"))) const STPMInterface sTPM = {
    &tpm::Open, &tpm::Close, &tpm::Dispatch, 0x0000FFFF};
