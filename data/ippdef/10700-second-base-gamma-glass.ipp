# Second base gamma (module 0x10700), prints on the glass (source kind 0x1080): the base tone
# curves the photo and illustration curves are built on (switch levels 0x11 and 0x22 of the
# codes in module 0x10500), one per channel R, G, B and M (grey), 65,536 two-byte values each.
#
# Select 1 (photographs, code 0xA1): a gentle midtone lift, value = 65535 x x^0.9. Prints read
# on the glass come out a little dark in the midtones against their look on paper under room
# light; 0.9 lifts the middle grey by about 4 % of the range and leaves black and white where
# they are, so the analysis's own curve still decides the contrast.
# Select 0, the common table: identity. Every select without a table of its own (2 for
# illustrations, 3) takes it, so a drawing's flat colours stay as scanned.
module 0x10700
product "QZ-71045K"
stamp 0x20261216
option 0x1080

zero 12
u32 8                          # table entries
# letter, select, 2 unused, u32 bytes per value, values, offset
"R" u8 1 0 0 u32 2 65536 @liftR
"G" u8 1 0 0 u32 2 65536 @liftG
"B" u8 1 0 0 u32 2 65536 @liftB
"M" u8 1 0 0 u32 2 65536 @liftM
"R" u8 0 0 0 u32 2 65536 @commonR
"G" u8 0 0 0 u32 2 65536 @commonG
"B" u8 0 0 0 u32 2 65536 @commonB
"M" u8 0 0 0 u32 2 65536 @commonM
label liftR
power u16 65536 65535 0.9
label liftG
power u16 65536 65535 0.9
label liftB
power u16 65536 65535 0.9
label liftM
power u16 65536 65535 0.9
label commonR
ramp u16 65536 65535
label commonG
ramp u16 65536 65535
label commonB
ramp u16 65536 65535
label commonM
ramp u16 65536 65535
