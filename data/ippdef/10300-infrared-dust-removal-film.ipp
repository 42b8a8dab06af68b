# Infrared dust and scratch removal (module 0x10300) for this scanner's film unit.
#
# The block has no common framing: it is the library's own sub-block. Layout: u32 size,
# u32 version 0x00010005, 8 bytes unused, four lens coefficients as signed 64-bit
# numerator/denominator pairs (written as low and high 32-bit halves), the optical centre,
# 12 bytes unused, then exactly 24 records of 160 bytes. A record is keyed by film type
# (0 positive, 1 negative), the visible image's resolution and the level; the driver runs the
# removal at 400, 800, 1600 and 3200 dpi, so the 24 records are 2 film types x 4
# resolutions x 3 levels (0 light, 1 standard, 2 strong; the driver's setting 0 asks for 2).
#
# Why the values are what they are:
#
# Lens. The infrared pass goes through the same lens at about 880 nm, where its image is a
# little larger: 1/2000 of the distance from the optical centre (0.6 pixel at 1200 dpi one
# inch off centre). The other terms are 0. The centre, 5100 pixels at 1200 dpi, is the middle
# of the film unit's window on the sensor line.
#
# Detection. Film dyes pass infrared, dust, hairs and scratches do not, so on clear infrared
# (levels near 200 after the lamp's gain) a defect is a dark spot. Threshold method 0 takes a
# share of the most frequent infrared level, which is the clear film itself whatever the frame
# shows: 0.70 of it at the standard level (0.60 light, 0.78 strong) marks what blocks a third
# of the light and leaves the few-percent dips that image detail causes in some films' infrared.
# When the infrared histogram spreads more than 40 levels (silver grains of black-and-white
# film, a noisy lamp) the visible image gets more say (mask weight 3 instead of 7, of 8 parts)
# and the shares drop by 0.05, so grain and dense silver are not taken for dust. Levels at or
# below 8 are the holder's shadow or no light at all and carry no signal.
# Blocks (24 pixels at 400 dpi to 96 at 3200, about 1.5 to 0.75 mm) follow the uneven
# lamp and film base: each block takes 0.75 of its own most frequent mixed level when its
# deviation reaches 2 levels, never below the global threshold; a block darker than the band
# lowers the threshold by half its shortfall, so a dense area of the frame is not marked.
#
# Alignment. The infrared pass is a second scan: the carriage repeats to a pixel or two, so
# the slide search covers +-3 pixels at 400 dpi up to +-8 at 3200 dpi in steps of one pixel.
# Every block is searched at every resolution: skipping every second one from 1600 dpi left a
# crop that starts on a skipped block with no slide found, and its frame uncorrected.
# A last band shorter than two blocks takes the slide of the bands above it.
#
# Correction. Defects are widened by the blur of their edges (3 pixels at 400 and 800 dpi, 4 at
# 1600 and 5 at 3200 at the standard level): a scratch's trace in the visible pass is wider than
# the infrared's dark core, most of all at 3200 dpi, where the infrared is scanned at half the
# resolution; a pixel less left a third of a scratch's pixels at 1600 dpi unrepaired. Runs shorter than 6 to 16 pixels (about 0.1 to 0.3 mm) are tiled
# with the texture beside them when both ends agree within 12 levels, so film grain continues
# through a hair; what is left is interpolated along the best of four lines (ends within 24
# levels) and then filled from the eight nearest clean pixels (at least 3), both within 12 to
# 40 pixels, wide enough for the largest specks at each resolution. Repainted pixels are
# blended with their neighbours (centre weight 8 for texture, 4 for filled pixels).
# The driver hands over the film as the sensor saw it, negatives not yet inverted, and tells the
# library "positive" for both: dust shows dark. There is no bright limit (256): a negative's
# clear base reads near white before its inversion, and a limit of 250 kept the rim of specks on
# it (a negative speck at 400 dpi went from 17 % to 100 % repaired without it). Dark pixels are
# not protected either, since dust itself is dark; only what the infrared marks is repainted.
# The negative records below are for a caller that hands over inverted negatives.
# Negative film has no bright limit and no dark protection: inverted, dust shows bright but a
# scratch dark (it lets more light through the film), and a crop whose gradation did not invert
# shows dust dark; only what the infrared marks is repainted, so true blacks elsewhere stay.
module 0x10300
product "QZ-71045K"
stamp 0x20261216
u32 @end 0x00010005
zero 8
u32 1 0 2000 0                  # lens coefficient 1 = 1 / 2000
u32 0 0 1 0                     # coefficient 2 = 0 / 1
u32 0 0 1 0                     # coefficient 3 = 0 / 1
u32 0 0 1 0                     # coefficient 4 = 0 / 1
u32 5100                        # optical centre, pixels at 1200 dpi
zero 12

# Every record, field by field (offsets in the record):
#   0 u32 size 160, film type, dpi, level
#  16 u16 threshold method, rate 1 (num, den), rate 2 (num, den), deviation cap, infrared floor
#  32 u16 slide range V, H, step V, H, block skip, least lines of a band's own slide
#  48 u16 block size, block margin
#  64 u16 block method, block rate 1, block rate 2, least block deviation (num, den pairs)
#  80 u16 darkening of dark blocks (num, den)
#  96 u16 mixing on, mask weights colour small/large spread, grey small/large, spread boundary
# 112 u16 dark knee, its push (num, den), highest level of the spread
# 128 u16 expansion radius, pattern run, tolerance, passes, diagonal on, reach, tolerance,
#         octagon reach, fewest neighbours; i16 dark protection; u16 bright limit, smoothing
#         weights of texture and filled pixels

# positive film, 400 dpi, level 0
at 96
u32 160 0 400 0
u16 0 60 100 55 100 24 8
zero 2
u16 3 3 1 1 0 48
zero 4
u16 24 6
zero 12
u16 0 70 100 65 100 2 1
zero 2
u16 1 2
zero 12
u16 1 7 3 7 3 40 1
zero 2
u16 48 1 2 255
zero 8
u16 2 6 12 1 1 12 24 12 3
i16 -1
u16 256 8 4
zero 6

# positive film, 400 dpi, level 1
at 256
u32 160 0 400 1
u16 0 70 100 65 100 24 8
zero 2
u16 3 3 1 1 0 48
zero 4
u16 24 6
zero 12
u16 0 75 100 70 100 2 1
zero 2
u16 1 2
zero 12
u16 1 7 3 7 3 40 1
zero 2
u16 48 1 2 255
zero 8
u16 3 6 12 1 1 12 24 12 3
i16 -1
u16 256 8 4
zero 6

# positive film, 400 dpi, level 2
at 416
u32 160 0 400 2
u16 0 78 100 72 100 24 8
zero 2
u16 3 3 1 1 0 48
zero 4
u16 24 6
zero 12
u16 0 80 100 75 100 2 1
zero 2
u16 1 2
zero 12
u16 1 7 3 7 3 40 1
zero 2
u16 48 1 2 255
zero 8
u16 3 6 12 2 1 12 24 12 3
i16 -1
u16 256 8 4
zero 6

# positive film, 800 dpi, level 0
at 576
u32 160 0 800 0
u16 0 60 100 55 100 24 8
zero 2
u16 4 4 1 1 0 64
zero 4
u16 32 8
zero 12
u16 0 70 100 65 100 2 1
zero 2
u16 1 2
zero 12
u16 1 7 3 7 3 40 1
zero 2
u16 48 1 2 255
zero 8
u16 3 8 12 1 1 16 24 16 3
i16 -1
u16 256 8 4
zero 6

# positive film, 800 dpi, level 1
at 736
u32 160 0 800 1
u16 0 70 100 65 100 24 8
zero 2
u16 4 4 1 1 0 64
zero 4
u16 32 8
zero 12
u16 0 75 100 70 100 2 1
zero 2
u16 1 2
zero 12
u16 1 7 3 7 3 40 1
zero 2
u16 48 1 2 255
zero 8
u16 3 8 12 1 1 16 24 16 3
i16 -1
u16 256 8 4
zero 6

# positive film, 800 dpi, level 2
at 896
u32 160 0 800 2
u16 0 78 100 72 100 24 8
zero 2
u16 4 4 1 1 0 64
zero 4
u16 32 8
zero 12
u16 0 80 100 75 100 2 1
zero 2
u16 1 2
zero 12
u16 1 7 3 7 3 40 1
zero 2
u16 48 1 2 255
zero 8
u16 4 8 12 2 1 16 24 16 3
i16 -1
u16 256 8 4
zero 6

# positive film, 1600 dpi, level 0
at 1056
u32 160 0 1600 0
u16 0 60 100 55 100 24 8
zero 2
u16 6 6 1 1 0 128
zero 4
u16 64 16
zero 12
u16 0 70 100 65 100 2 1
zero 2
u16 1 2
zero 12
u16 1 7 3 7 3 40 1
zero 2
u16 48 1 2 255
zero 8
u16 3 12 12 1 1 24 24 24 3
i16 -1
u16 256 8 4
zero 6

# positive film, 1600 dpi, level 1
at 1216
u32 160 0 1600 1
u16 0 70 100 65 100 24 8
zero 2
u16 6 6 1 1 0 128
zero 4
u16 64 16
zero 12
u16 0 75 100 70 100 2 1
zero 2
u16 1 2
zero 12
u16 1 7 3 7 3 40 1
zero 2
u16 48 1 2 255
zero 8
u16 4 12 12 1 1 24 24 24 3
i16 -1
u16 256 8 4
zero 6

# positive film, 1600 dpi, level 2
at 1376
u32 160 0 1600 2
u16 0 78 100 72 100 24 8
zero 2
u16 6 6 1 1 0 128
zero 4
u16 64 16
zero 12
u16 0 80 100 75 100 2 1
zero 2
u16 1 2
zero 12
u16 1 7 3 7 3 40 1
zero 2
u16 48 1 2 255
zero 8
u16 5 12 12 2 1 24 24 24 3
i16 -1
u16 256 8 4
zero 6

# positive film, 3200 dpi, level 0
at 1536
u32 160 0 3200 0
u16 0 60 100 55 100 24 8
zero 2
u16 8 8 1 1 0 192
zero 4
u16 96 24
zero 12
u16 0 70 100 65 100 2 1
zero 2
u16 1 2
zero 12
u16 1 7 3 7 3 40 1
zero 2
u16 48 1 2 255
zero 8
u16 4 16 12 1 1 40 24 40 3
i16 -1
u16 256 8 4
zero 6

# positive film, 3200 dpi, level 1
at 1696
u32 160 0 3200 1
u16 0 70 100 65 100 24 8
zero 2
u16 8 8 1 1 0 192
zero 4
u16 96 24
zero 12
u16 0 75 100 70 100 2 1
zero 2
u16 1 2
zero 12
u16 1 7 3 7 3 40 1
zero 2
u16 48 1 2 255
zero 8
u16 5 16 12 1 1 40 24 40 3
i16 -1
u16 256 8 4
zero 6

# positive film, 3200 dpi, level 2
at 1856
u32 160 0 3200 2
u16 0 78 100 72 100 24 8
zero 2
u16 8 8 1 1 0 192
zero 4
u16 96 24
zero 12
u16 0 80 100 75 100 2 1
zero 2
u16 1 2
zero 12
u16 1 7 3 7 3 40 1
zero 2
u16 48 1 2 255
zero 8
u16 6 16 12 2 1 40 24 40 3
i16 -1
u16 256 8 4
zero 6

# negative film, 400 dpi, level 0
at 2016
u32 160 1 400 0
u16 0 60 100 55 100 24 8
zero 2
u16 3 3 1 1 0 48
zero 4
u16 24 6
zero 12
u16 0 70 100 65 100 2 1
zero 2
u16 1 2
zero 12
u16 1 7 3 7 3 40 1
zero 2
u16 48 1 2 255
zero 8
u16 2 6 12 1 1 12 24 12 3
i16 -1
u16 256 8 4
zero 6

# negative film, 400 dpi, level 1
at 2176
u32 160 1 400 1
u16 0 70 100 65 100 24 8
zero 2
u16 3 3 1 1 0 48
zero 4
u16 24 6
zero 12
u16 0 75 100 70 100 2 1
zero 2
u16 1 2
zero 12
u16 1 7 3 7 3 40 1
zero 2
u16 48 1 2 255
zero 8
u16 3 6 12 1 1 12 24 12 3
i16 -1
u16 256 8 4
zero 6

# negative film, 400 dpi, level 2
at 2336
u32 160 1 400 2
u16 0 78 100 72 100 24 8
zero 2
u16 3 3 1 1 0 48
zero 4
u16 24 6
zero 12
u16 0 80 100 75 100 2 1
zero 2
u16 1 2
zero 12
u16 1 7 3 7 3 40 1
zero 2
u16 48 1 2 255
zero 8
u16 3 6 12 2 1 12 24 12 3
i16 -1
u16 256 8 4
zero 6

# negative film, 800 dpi, level 0
at 2496
u32 160 1 800 0
u16 0 60 100 55 100 24 8
zero 2
u16 4 4 1 1 0 64
zero 4
u16 32 8
zero 12
u16 0 70 100 65 100 2 1
zero 2
u16 1 2
zero 12
u16 1 7 3 7 3 40 1
zero 2
u16 48 1 2 255
zero 8
u16 3 8 12 1 1 16 24 16 3
i16 -1
u16 256 8 4
zero 6

# negative film, 800 dpi, level 1
at 2656
u32 160 1 800 1
u16 0 70 100 65 100 24 8
zero 2
u16 4 4 1 1 0 64
zero 4
u16 32 8
zero 12
u16 0 75 100 70 100 2 1
zero 2
u16 1 2
zero 12
u16 1 7 3 7 3 40 1
zero 2
u16 48 1 2 255
zero 8
u16 3 8 12 1 1 16 24 16 3
i16 -1
u16 256 8 4
zero 6

# negative film, 800 dpi, level 2
at 2816
u32 160 1 800 2
u16 0 78 100 72 100 24 8
zero 2
u16 4 4 1 1 0 64
zero 4
u16 32 8
zero 12
u16 0 80 100 75 100 2 1
zero 2
u16 1 2
zero 12
u16 1 7 3 7 3 40 1
zero 2
u16 48 1 2 255
zero 8
u16 4 8 12 2 1 16 24 16 3
i16 -1
u16 256 8 4
zero 6

# negative film, 1600 dpi, level 0
at 2976
u32 160 1 1600 0
u16 0 60 100 55 100 24 8
zero 2
u16 6 6 1 1 0 128
zero 4
u16 64 16
zero 12
u16 0 70 100 65 100 2 1
zero 2
u16 1 2
zero 12
u16 1 7 3 7 3 40 1
zero 2
u16 48 1 2 255
zero 8
u16 3 12 12 1 1 24 24 24 3
i16 -1
u16 256 8 4
zero 6

# negative film, 1600 dpi, level 1
at 3136
u32 160 1 1600 1
u16 0 70 100 65 100 24 8
zero 2
u16 6 6 1 1 0 128
zero 4
u16 64 16
zero 12
u16 0 75 100 70 100 2 1
zero 2
u16 1 2
zero 12
u16 1 7 3 7 3 40 1
zero 2
u16 48 1 2 255
zero 8
u16 4 12 12 1 1 24 24 24 3
i16 -1
u16 256 8 4
zero 6

# negative film, 1600 dpi, level 2
at 3296
u32 160 1 1600 2
u16 0 78 100 72 100 24 8
zero 2
u16 6 6 1 1 0 128
zero 4
u16 64 16
zero 12
u16 0 80 100 75 100 2 1
zero 2
u16 1 2
zero 12
u16 1 7 3 7 3 40 1
zero 2
u16 48 1 2 255
zero 8
u16 5 12 12 2 1 24 24 24 3
i16 -1
u16 256 8 4
zero 6

# negative film, 3200 dpi, level 0
at 3456
u32 160 1 3200 0
u16 0 60 100 55 100 24 8
zero 2
u16 8 8 1 1 0 192
zero 4
u16 96 24
zero 12
u16 0 70 100 65 100 2 1
zero 2
u16 1 2
zero 12
u16 1 7 3 7 3 40 1
zero 2
u16 48 1 2 255
zero 8
u16 4 16 12 1 1 40 24 40 3
i16 -1
u16 256 8 4
zero 6

# negative film, 3200 dpi, level 1
at 3616
u32 160 1 3200 1
u16 0 70 100 65 100 24 8
zero 2
u16 8 8 1 1 0 192
zero 4
u16 96 24
zero 12
u16 0 75 100 70 100 2 1
zero 2
u16 1 2
zero 12
u16 1 7 3 7 3 40 1
zero 2
u16 48 1 2 255
zero 8
u16 5 16 12 1 1 40 24 40 3
i16 -1
u16 256 8 4
zero 6

# negative film, 3200 dpi, level 2
at 3776
u32 160 1 3200 2
u16 0 78 100 72 100 24 8
zero 2
u16 8 8 1 1 0 192
zero 4
u16 96 24
zero 12
u16 0 80 100 75 100 2 1
zero 2
u16 1 2
zero 12
u16 1 7 3 7 3 40 1
zero 2
u16 48 1 2 255
zero 8
u16 6 16 12 2 1 40 24 40 3
i16 -1
u16 256 8 4
zero 6

label end
