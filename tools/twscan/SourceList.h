// twscan -L: the data sources the manager finds, each opened in turn to name the scanner its
// transport chose.
#pragma once

#include "TwainSession.h"

#include <string>

namespace twscan {

// "Velmora 5710K (TARVO, Lumivast, version 1.0.2, TWAIN 1.9)"
std::string Describe(const TW_IDENTITY& identity);

// One line per source on standard output and, below each, the scanner it opened or why it
// would not open.
void ListSources(TwainSession& session);

} // namespace twscan
