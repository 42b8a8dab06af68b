# Second base gamma (module 0x10700) for the generic source kind 0x1000 (beside the entry of
# module 0x10500 for it): the common identity tables only. Text takes no base curve, and a
# photograph or drawing named by this kind keeps its tones as scanned below the analysis's own
# curve.
module 0x10700
product "QZ-71045K"
stamp 0x20261216
option 0x1000

zero 12
u32 4                          # table entries
# letter, select, 2 unused, u32 bytes per value, values, offset
"R" u8 0 0 0 u32 2 65536 @commonR
"G" u8 0 0 0 u32 2 65536 @commonG
"B" u8 0 0 0 u32 2 65536 @commonB
"M" u8 0 0 0 u32 2 65536 @commonM
label commonR
ramp u16 65536 65535
label commonG
ramp u16 65536 65535
label commonB
ramp u16 65536 65535
label commonM
ramp u16 65536 65535
