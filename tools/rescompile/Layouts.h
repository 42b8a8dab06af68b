// Window layouts: the class library's object streams ('PPob') and the window records ('WIND')
// they name.
#pragma once

#include "Encoding.h"

namespace rescompile {

void EncodeObjectStream(Context& ctx, Bytes& out);
void EncodeWindowRecord(Context& ctx, Bytes& out);

} // namespace rescompile
