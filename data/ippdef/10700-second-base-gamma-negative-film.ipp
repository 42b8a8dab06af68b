# Second base gamma (module 0x10700), negative film (source kind 0x3200). Tables as for prints
# on the glass (10700-second-base-gamma-glass.ipp). Select 1 is x^0.85: an inverted negative
# scan is flat and dark in the midtones (the film's low contrast and orange mask), and a
# stronger lift gives the analysis a curve that starts nearer to a print's look.
module 0x10700
product "QZ-71045K"
stamp 0x20261216
option 0x3200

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
power u16 65536 65535 0.85
label liftG
power u16 65536 65535 0.85
label liftB
power u16 65536 65535 0.85
label liftM
power u16 65536 65535 0.85
label commonR
ramp u16 65536 65535
label commonG
ramp u16 65536 65535
label commonB
ramp u16 65536 65535
label commonM
ramp u16 65536 65535
