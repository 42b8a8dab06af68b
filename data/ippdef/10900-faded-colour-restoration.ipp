# Faded-colour restoration (Tamrel), module 0x10900, for this scanner.
#
# The block is the restoration sub-block itself, without the common framing: u32 length
# (2512), u32 version 0x40000, 8 unused bytes, then twelve 208-byte records. The library
# takes the first record whose four keys (film, text-like, negative, level) equal the request.
#
# Which requests the driver makes. The framework analyses the crop of a colour image when
# the user picks one of the three restoration settings (menu items 1 to 3, passed as levels
# 0, 1, 2), with
#   film      0 for a print on the glass, 1 for any film image;
#   negative  0 on the glass (the library clears it there), on film 0 or 1 (negative film);
#   text-like 1 when the recognised document type is text (0x1000, 0x1001) or illustration
#             (0x2000), else 0 (photo, pure photo, undetermined 0xF000, recognition failed).
# That makes 6 requests for prints (2 kinds x 3 levels) and 12 for film (2 polarities x 2 kinds
# x 3 levels), 18 in all, for 12 records. The records serve:
#   prints: photo and text-like, levels 0, 1, 2           records 1 to 6
#   film:   positive photo and negative photo, levels 0-2  records 7 to 12
# Not served (the library answers 216): film frames recognised as text or illustration, on
# positive or negative film, at each of the three levels (6 requests). Restoration is made for
# faded photographs; on film the recognition sees picture frames, and text or graphics on
# film (slides of charts and documents) are the rare case, while faded documents and
# illustrations on the glass are common. For such a frame the analysis stops before any step
# has run: the preview frame stays exactly as scanned, without restoration, and no alert is
# shown (the framework keeps the code as the image-processing result). The record pair is then
# left cleared; when the framework hands it to the final scan anyway, the library passes each
# line as scanned, so the final image also comes without restoration.
#
# Why the values are what they are. A faded colour print or slide has three faults: a colour
# cast (the cyan dye fades first, so reds rise; in slides often the yellow, so blues rise),
# lifted blacks (the dyes no longer reach full density) and low contrast. The steps mend them
# in order:
# - Margins 5 % (prints) and 8 % (film) keep the borders of the crop, glass edges, white
#   print borders, slide mounts and film rebates, out of the measurements.
# - Colour tone: near-neutral box +-12 on U and V (8-bit chroma units): a grey of a faded print
#   lies 10 to 20 units off, so the box holds greys only in a mild fade. Neutral band 60 to 70 %:
#   below it (every faded photograph) strong colours are spared: a pixel whose chroma exceeds
#   the image's mean chroma times the mean gain keeps its colour (sky, foliage, a red coat),
#   weaker ones lose the cast of their luminance level in proportion. Opposite casts are damped
#   from 5 % minor hues. The mean gain (0.5, 0.7, 0.8 by level) and the suppression gain (2.0,
#   1.5, 1.2) set how much colour counts as scene colour: the gentlest level spares most. The
#   minor-hue divisor (4, 3, 2) weakens the cast of a many-coloured image the more, the
#   gentler the level.
#   Smoothing on: a cast varies slowly with luminance, and single levels hold few pixels.
# - Black balance: the darkest 1 % (or the pixels at or below 40 when they are 2 % or more)
#   make the black point; red and blue may stray 24 from green before the shift, so a truly
#   coloured shadow is not turned grey (32 on negative film, whose inverted shadows carry the
#   orange mask's rest).
# - White balance: the brightest 1 % (or the pixels at or above 220 when 2 % or more) scale
#   red and blue to green, no tint: paper and highlights come back neutral.
# - Contrast: the mean of the middle tones (20 to 235) goes to 130, 128, 126 by level with a
#   power curve anchored at 235, giving the faded middle tones their density back; a bright
#   image keeps its key (its targets move with it, offset 0). Off on text-like documents,
#   whose two levels of paper and ink the curve would shift.
# - Highlight/shadow: per channel (mode 1) for photographs, so each dye's own range is
#   stretched back, which removes what is left of the cast at both ends; one stretch for all
#   channels on documents. Only 0.1 % of the samples of each channel (0.2 % on documents at
#   level 2) are taken as tails, and the stretch ends at 14..241, 12..243, 10..245 by level, short of 0
#   and 255: nothing of the picture is clipped away beyond those tails, and shadows and
#   highlights keep their detail.
# - Shine higher 1.0, 1.05, 1.05 by level (1.0, 1.1, 1.2 on documents, whose faded inks want
#   it): the stretch already restores most of the lost saturation; more than 1.05 pushed
#   skies and skin past natural on the test photographs.
# On a synthetic faded photograph (the libs/restoration tests) these values bring the mean
# colour difference from about 21 down to 2 to 5 (CIE 1976 Lab), with under 1 % of the
# samples at 0 or 255.
#
# Record layout (offsets from the record's start), each record below in this order:
#   0 u32 208 | 4 u16 film, text-like | 8 u32 negative, level | 16 margins x, y (fractions)
#   24 zero 8 | 32 u16 neutral U, neutral V, minor-hue divisor, blend rate, exp rate,
#   mean rate, neutral low, neutral high | 48 u16 smoothing | 50 fractions blend gain,
#   suppression gain, mean gain | 62 zero 2 | 64 u16 black level, rate, cumulative rate,
#   dev R, dev B, white level, rate, cumulative rate, dev R, dev B | 84 signed fractions
#   white tint a, b | 92 zero 4 | 96 u16 contrast upper, lower, per channel, targets R G B,
#   offset | 110 zero 2 | 112 u16 level upper, lower | 116 spare fractions | 124 u16 spare 1,
#   spare 2, highlight/shadow mode | 130 fractions highlight rate R G B, shadow rate R G B |
#   154 i32 output high R G B, output low R G B | 178 zero 14 | 192 fractions shine R G B |
#   204 zero 4.
# A fraction is u16 numerator, u16 denominator.

module 0x10900
product "QZ-71045K"
stamp 0x20261216

u32 2512 0x40000        # sub-block length, version
zero 8

# 1: print, photo, level 0 (gentle)
at 16
u32 208
u16 0 0
u32 0 0
u16 5 100  5 100
zero 8
u16 12 12 4 0 5 0 60 70
u16 1
u16 1 1  20 10  5 10
zero 2
u16 40 2 1 24 24  220 2 1 24 24
i16 0 1  0 1
zero 4
u16 235 20 0  130 130 130  0
zero 2
u16 255 0
u16 0 1  0 1
u16 0 0 1
u16 1 10  1 10  1 10   1 10  1 10  1 10
i32 241 241 241  14 14 14
zero 14
u16 1 1  1 1  1 1
zero 4

# 2: print, photo, level 1
at 224
u32 208
u16 0 0
u32 0 1
u16 5 100  5 100
zero 8
u16 12 12 3 0 5 0 60 70
u16 1
u16 1 1  15 10  7 10
zero 2
u16 40 2 1 24 24  220 2 1 24 24
i16 0 1  0 1
zero 4
u16 235 20 0  128 128 128  0
zero 2
u16 255 0
u16 0 1  0 1
u16 0 0 1
u16 1 10  1 10  1 10   1 10  1 10  1 10
i32 243 243 243  12 12 12
zero 14
u16 21 20  21 20  21 20
zero 4

# 3: print, photo, level 2 (strong)
at 432
u32 208
u16 0 0
u32 0 2
u16 5 100  5 100
zero 8
u16 12 12 2 0 5 0 60 70
u16 1
u16 1 1  12 10  8 10
zero 2
u16 40 2 1 24 24  220 2 1 24 24
i16 0 1  0 1
zero 4
u16 235 20 0  126 126 126  0
zero 2
u16 255 0
u16 0 1  0 1
u16 0 0 1
u16 1 10  1 10  1 10   1 10  1 10  1 10
i32 245 245 245  10 10 10
zero 14
u16 21 20  21 20  21 20
zero 4

# 4: print, text or illustration, level 0
at 640
u32 208
u16 0 1
u32 0 0
u16 5 100  5 100
zero 8
u16 12 12 4 0 5 0 60 70
u16 1
u16 1 1  20 10  5 10
zero 2
u16 40 2 1 24 24  200 2 1 24 24
i16 0 1  0 1
zero 4
u16 0 0 0  128 128 128  0        # contrast off
zero 2
u16 255 0
u16 0 1  0 1
u16 0 0 0
u16 1 10  1 10  1 10   1 10  1 10  1 10
i32 241 241 241  14 14 14
zero 14
u16 1 1  1 1  1 1
zero 4

# 5: print, text or illustration, level 1
at 848
u32 208
u16 0 1
u32 0 1
u16 5 100  5 100
zero 8
u16 12 12 3 0 5 0 60 70
u16 1
u16 1 1  15 10  7 10
zero 2
u16 40 2 1 24 24  200 2 1 24 24
i16 0 1  0 1
zero 4
u16 0 0 0  128 128 128  0
zero 2
u16 255 0
u16 0 1  0 1
u16 0 0 0
u16 1 10  1 10  1 10   1 10  1 10  1 10
i32 243 243 243  12 12 12
zero 14
u16 11 10  11 10  11 10
zero 4

# 6: print, text or illustration, level 2
at 1056
u32 208
u16 0 1
u32 0 2
u16 5 100  5 100
zero 8
u16 12 12 2 0 5 0 60 70
u16 1
u16 1 1  12 10  8 10
zero 2
u16 40 2 1 24 24  200 2 1 24 24
i16 0 1  0 1
zero 4
u16 0 0 0  128 128 128  0
zero 2
u16 255 0
u16 0 1  0 1
u16 0 0 0
u16 2 10  2 10  2 10   2 10  2 10  2 10
i32 245 245 245  10 10 10
zero 14
u16 6 5  6 5  6 5
zero 4

# 7: positive film, photo, level 0
at 1264
u32 208
u16 1 0
u32 0 0
u16 8 100  8 100
zero 8
u16 12 12 4 0 5 0 60 70
u16 1
u16 1 1  20 10  5 10
zero 2
u16 40 2 1 24 24  220 2 1 24 24
i16 0 1  0 1
zero 4
u16 235 20 0  130 130 130  0
zero 2
u16 255 0
u16 0 1  0 1
u16 0 0 1
u16 1 10  1 10  1 10   1 10  1 10  1 10
i32 241 241 241  14 14 14
zero 14
u16 1 1  1 1  1 1
zero 4

# 8: positive film, photo, level 1
at 1472
u32 208
u16 1 0
u32 0 1
u16 8 100  8 100
zero 8
u16 12 12 3 0 5 0 60 70
u16 1
u16 1 1  15 10  7 10
zero 2
u16 40 2 1 24 24  220 2 1 24 24
i16 0 1  0 1
zero 4
u16 235 20 0  128 128 128  0
zero 2
u16 255 0
u16 0 1  0 1
u16 0 0 1
u16 1 10  1 10  1 10   1 10  1 10  1 10
i32 243 243 243  12 12 12
zero 14
u16 21 20  21 20  21 20
zero 4

# 9: positive film, photo, level 2
at 1680
u32 208
u16 1 0
u32 0 2
u16 8 100  8 100
zero 8
u16 12 12 2 0 5 0 60 70
u16 1
u16 1 1  12 10  8 10
zero 2
u16 40 2 1 24 24  220 2 1 24 24
i16 0 1  0 1
zero 4
u16 235 20 0  126 126 126  0
zero 2
u16 255 0
u16 0 1  0 1
u16 0 0 1
u16 1 10  1 10  1 10   1 10  1 10  1 10
i32 245 245 245  10 10 10
zero 14
u16 21 20  21 20  21 20
zero 4

# 10: negative film, photo, level 0
at 1888
u32 208
u16 1 0
u32 1 0
u16 8 100  8 100
zero 8
u16 12 12 4 0 5 0 60 70
u16 1
u16 1 1  20 10  5 10
zero 2
u16 40 2 1 32 32  220 2 1 24 24
i16 0 1  0 1
zero 4
u16 235 20 0  130 130 130  0
zero 2
u16 255 0
u16 0 1  0 1
u16 0 0 1
u16 1 10  1 10  1 10   1 10  1 10  1 10
i32 241 241 241  14 14 14
zero 14
u16 1 1  1 1  1 1
zero 4

# 11: negative film, photo, level 1
at 2096
u32 208
u16 1 0
u32 1 1
u16 8 100  8 100
zero 8
u16 12 12 3 0 5 0 60 70
u16 1
u16 1 1  15 10  7 10
zero 2
u16 40 2 1 32 32  220 2 1 24 24
i16 0 1  0 1
zero 4
u16 235 20 0  128 128 128  0
zero 2
u16 255 0
u16 0 1  0 1
u16 0 0 1
u16 1 10  1 10  1 10   1 10  1 10  1 10
i32 243 243 243  12 12 12
zero 14
u16 21 20  21 20  21 20
zero 4

# 12: negative film, photo, level 2
at 2304
u32 208
u16 1 0
u32 1 2
u16 8 100  8 100
zero 8
u16 12 12 2 0 5 0 60 70
u16 1
u16 1 1  12 10  8 10
zero 2
u16 40 2 1 32 32  220 2 1 24 24
i16 0 1  0 1
zero 4
u16 235 20 0  126 126 126  0
zero 2
u16 255 0
u16 0 1  0 1
u16 0 0 1
u16 1 10  1 10  1 10   1 10  1 10  1 10
i32 245 245 245  10 10 10
zero 14
u16 21 20  21 20  21 20
zero 4

at 2512
