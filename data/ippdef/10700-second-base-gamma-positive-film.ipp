# Second base gamma (module 0x10700), positive film (source kind 0x3100). Tables as for prints
# on the glass (10700-second-base-gamma-glass.ipp). Select 1 lifts the midtones less, x^0.95:
# a slide is viewed by transmitted light and its scan already shows its own density; only the
# dense shadows of a slide gain a little.
module 0x10700
product "QZ-71045K"
stamp 0x20261216
option 0x3100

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
power u16 65536 65535 0.95
label liftG
power u16 65536 65535 0.95
label liftB
power u16 65536 65535 0.95
label liftM
power u16 65536 65535 0.95
label commonR
ramp u16 65536 65535
label commonG
ramp u16 65536 65535
label commonB
ramp u16 65536 65535
label commonM
ramp u16 65536 65535
