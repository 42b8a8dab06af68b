# Grain reduction (module 0x10A00) for this scanner, devTypeOption 0.
#
# The filter looks at each pixel's neighbourhood twice: a counting circle tells whether the
# pixel sits at an extreme of its surroundings (fewer than ratio x N of the N circle values
# below it, or fewer above), and only such a pixel takes the mean of a smaller circle, each
# neighbour weighted by how close its tone is to the pixel's (the weight curve). Grain is
# exactly that: single dark or bright specks and clumps a few pixels wide. An edge pixel has
# half its circle on the other side, so it is rarely extreme, and when it is, the weight curve
# gives the far side no weight: edges and thin lines keep their sharpness.
#
# Which requests the driver makes. The final-image pipeline asks at the scan's own resolution
# (25 to 9600 dpi, a resolution of 0 arrives as 67), with
#   source kind 0 on the glass, 1 through the film unit;
#   film sub-kind 0 for colour negative film, 1 for positive and black-and-white film;
#   document type 0 (no recognition), 0x1000 text, 0x2000 illustration, 0x3000 photo,
#   0xF000 undetermined (pure text and pure photo arrive as 0x1000 and 0x3000);
#   level 0, 1, 2 for the user's settings 1, 2, 3.
# Every one of those requests has a row here, so no scan runs with a left-over record.
#
# Why the values are what they are.
# - Resolution ranges 1-600, 601-1200, 1201-2400 and 2401-65535 dpi: film grain is a fixed
#   size on the film (clumps of 5 to 20 micrometres), so in pixels it grows with the
#   resolution; the radii grow with it. Prints on the glass carry paper texture and
#   photographic grain already enlarged by the print, which matter less; they take two ranges.
# - Groups: 0 photographs (photo, undetermined and no recognition, since a picture is the
#   common case), 1 text and illustrations, whose flat areas and sharp strokes want a narrow
#   weight curve and a low ratio, so that only true specks are touched.
# - Weight curves (tonal difference in thousandths of the full range, per channel on average):
#   narrow  full weight to 0, 80 % at 8 levels, 30 % at 15, none from 26 levels of 255;
#   medium  85 % at 10 levels, 40 % at 19, none from 32;
#   wide    90 % at 13 levels, 50 % at 24, none from 38.
#   Film grain in an 8-bit scan spreads 5 to 15 levels (more in the shadows of an inverted
#   negative); real edges in photographs are 40 levels and more, so even the wide curve
#   averages grain with grain and never across an edge of that size.
# - Film photographs: weighted-mean radius 1.5 to 5.0 and counting radius 2.5 to 8.0 pixels
#   from 600 to 3200 dpi and from level 0 to 2; ratio 1/4, 1/3, 2/5 by level (about half,
#   two thirds and four fifths of the pixels of a grainy flat area are extreme and get
#   smoothed; the rest already lie near the local tone). Both film sub-kinds take the same
#   rows: sub-kind 1 puts fine-grained slides together with grainy silver negatives, and
#   the extreme-pixel test already leaves clean film nearly untouched.
# - Film text and illustrations (slides of charts and documents): radius 1.5 to 2.5, counting
#   2.5 to 4.0, narrow curve, ratio 1/5 to 1/3, at every resolution.
# - Prints on the glass, photographs: radius 1.5 to 3.0, counting 2.5 to 5.0, narrow or
#   medium curve, ratio 1/5 to 1/3; documents: radius 1.5 to 2.0, counting 2.0 to 3.0, narrow
#   curve, ratio 1/6 to 1/4, so halftone dots and type are not worn down.
# On a synthetic film scan with grain 8 levels deep (the filter's tests) these rows take the
# grain's deviation down by 33 to 62 % at 1200 dpi and 52 to 74 % at 3200 dpi in grey (44 to
# 78 % in colour, where three channels tell grain from detail better), while a step edge
# keeps its one-pixel rise and a one-pixel line 48 levels deep keeps over 80 % of its depth.
# Wider curves took more grain but wore such lines down in grey scans; these are the widest
# that keep them.
module 0x10A00
product "QZ-71045K"
stamp 0x20261216
option 0
frame "GGPPSB" 0x20000

table 16                            # 1: resolution ranges: u16 min, 2 reserved, u16 max
  row u16 1 0 600
  row u16 601 0 1200
  row u16 1201 0 2400
  row u16 2401 0 65535
end

table 16                            # 2: document types: u16 type, u16 group
  row u16 0x0000 0                  # no recognition: a picture
  row u16 0x3000 0                  # photo
  row u16 0xF000 0                  # undetermined
  row u16 0x1000 1                  # text
  row u16 0x2000 1                  # illustration
end

table 32                            # 3: weight curves: u16 y x 5, 6 reserved, u16 x x 5
  row u16 1000 800 300 0 0  0 0 0  0 30 60 100 1000     # 0 narrow
  row u16 1000 850 400 0 0  0 0 0  0 40 75 125 1000     # 1 medium
  row u16 1000 900 500 0 0  0 0 0  0 50 95 150 1000     # 2 wide
end

# 4: parameter rows. Fields: u8 source kind, film sub-kind | u16 group | u32 highest
# resolution | u8 level, 7 reserved, filter on, 1 reserved | u16 radius x 10 | u32 curve |
# u16 counting radius x 10 | u8 ratio numerator, denominator. Within one request the rows
# go from the lowest resolution limit up, since the first match wins.
table 32
  # Film, colour negative (sub-kind 0), photographs.
  row u8 1 0 u16 0 u32 600        u8 0 0 0 0 0 0 0 0 1 0 u16 15 u32 0 u16 25 u8 1 4
  row u8 1 0 u16 0 u32 1200       u8 0 0 0 0 0 0 0 0 1 0 u16 20 u32 0 u16 30 u8 1 4
  row u8 1 0 u16 0 u32 2400       u8 0 0 0 0 0 0 0 0 1 0 u16 25 u32 1 u16 40 u8 1 4
  row u8 1 0 u16 0 u32 0xFFFFFFFF u8 0 0 0 0 0 0 0 0 1 0 u16 30 u32 1 u16 50 u8 1 4
  row u8 1 0 u16 0 u32 600        u8 1 0 0 0 0 0 0 0 1 0 u16 20 u32 1 u16 30 u8 1 3
  row u8 1 0 u16 0 u32 1200       u8 1 0 0 0 0 0 0 0 1 0 u16 25 u32 1 u16 40 u8 1 3
  row u8 1 0 u16 0 u32 2400       u8 1 0 0 0 0 0 0 0 1 0 u16 30 u32 1 u16 50 u8 1 3
  row u8 1 0 u16 0 u32 0xFFFFFFFF u8 1 0 0 0 0 0 0 0 1 0 u16 40 u32 2 u16 60 u8 1 3
  row u8 1 0 u16 0 u32 600        u8 2 0 0 0 0 0 0 0 1 0 u16 25 u32 1 u16 35 u8 2 5
  row u8 1 0 u16 0 u32 1200       u8 2 0 0 0 0 0 0 0 1 0 u16 30 u32 2 u16 50 u8 2 5
  row u8 1 0 u16 0 u32 2400       u8 2 0 0 0 0 0 0 0 1 0 u16 40 u32 2 u16 60 u8 2 5
  row u8 1 0 u16 0 u32 0xFFFFFFFF u8 2 0 0 0 0 0 0 0 1 0 u16 50 u32 2 u16 80 u8 2 5
  # Film, positive and black-and-white (sub-kind 1), photographs: the same rows.
  row u8 1 1 u16 0 u32 600        u8 0 0 0 0 0 0 0 0 1 0 u16 15 u32 0 u16 25 u8 1 4
  row u8 1 1 u16 0 u32 1200       u8 0 0 0 0 0 0 0 0 1 0 u16 20 u32 0 u16 30 u8 1 4
  row u8 1 1 u16 0 u32 2400       u8 0 0 0 0 0 0 0 0 1 0 u16 25 u32 1 u16 40 u8 1 4
  row u8 1 1 u16 0 u32 0xFFFFFFFF u8 0 0 0 0 0 0 0 0 1 0 u16 30 u32 1 u16 50 u8 1 4
  row u8 1 1 u16 0 u32 600        u8 1 0 0 0 0 0 0 0 1 0 u16 20 u32 1 u16 30 u8 1 3
  row u8 1 1 u16 0 u32 1200       u8 1 0 0 0 0 0 0 0 1 0 u16 25 u32 1 u16 40 u8 1 3
  row u8 1 1 u16 0 u32 2400       u8 1 0 0 0 0 0 0 0 1 0 u16 30 u32 1 u16 50 u8 1 3
  row u8 1 1 u16 0 u32 0xFFFFFFFF u8 1 0 0 0 0 0 0 0 1 0 u16 40 u32 2 u16 60 u8 1 3
  row u8 1 1 u16 0 u32 600        u8 2 0 0 0 0 0 0 0 1 0 u16 25 u32 1 u16 35 u8 2 5
  row u8 1 1 u16 0 u32 1200       u8 2 0 0 0 0 0 0 0 1 0 u16 30 u32 2 u16 50 u8 2 5
  row u8 1 1 u16 0 u32 2400       u8 2 0 0 0 0 0 0 0 1 0 u16 40 u32 2 u16 60 u8 2 5
  row u8 1 1 u16 0 u32 0xFFFFFFFF u8 2 0 0 0 0 0 0 0 1 0 u16 50 u32 2 u16 80 u8 2 5
  # Film, text and illustrations, both sub-kinds, every resolution.
  row u8 1 0 u16 1 u32 0xFFFFFFFF u8 0 0 0 0 0 0 0 0 1 0 u16 15 u32 0 u16 25 u8 1 5
  row u8 1 0 u16 1 u32 0xFFFFFFFF u8 1 0 0 0 0 0 0 0 1 0 u16 20 u32 0 u16 30 u8 1 4
  row u8 1 0 u16 1 u32 0xFFFFFFFF u8 2 0 0 0 0 0 0 0 1 0 u16 25 u32 0 u16 40 u8 1 3
  row u8 1 1 u16 1 u32 0xFFFFFFFF u8 0 0 0 0 0 0 0 0 1 0 u16 15 u32 0 u16 25 u8 1 5
  row u8 1 1 u16 1 u32 0xFFFFFFFF u8 1 0 0 0 0 0 0 0 1 0 u16 20 u32 0 u16 30 u8 1 4
  row u8 1 1 u16 1 u32 0xFFFFFFFF u8 2 0 0 0 0 0 0 0 1 0 u16 25 u32 0 u16 40 u8 1 3
  # Prints on the glass, photographs (the sub-kind is not compared there).
  row u8 0 0 u16 0 u32 1200       u8 0 0 0 0 0 0 0 0 1 0 u16 15 u32 0 u16 25 u8 1 5
  row u8 0 0 u16 0 u32 0xFFFFFFFF u8 0 0 0 0 0 0 0 0 1 0 u16 20 u32 0 u16 30 u8 1 5
  row u8 0 0 u16 0 u32 1200       u8 1 0 0 0 0 0 0 0 1 0 u16 20 u32 0 u16 30 u8 1 4
  row u8 0 0 u16 0 u32 0xFFFFFFFF u8 1 0 0 0 0 0 0 0 1 0 u16 25 u32 1 u16 40 u8 1 4
  row u8 0 0 u16 0 u32 1200       u8 2 0 0 0 0 0 0 0 1 0 u16 25 u32 1 u16 35 u8 1 3
  row u8 0 0 u16 0 u32 0xFFFFFFFF u8 2 0 0 0 0 0 0 0 1 0 u16 30 u32 1 u16 50 u8 1 3
  # Prints on the glass, text and illustrations.
  row u8 0 0 u16 1 u32 0xFFFFFFFF u8 0 0 0 0 0 0 0 0 1 0 u16 15 u32 0 u16 20 u8 1 6
  row u8 0 0 u16 1 u32 0xFFFFFFFF u8 1 0 0 0 0 0 0 0 1 0 u16 15 u32 0 u16 25 u8 1 5
  row u8 0 0 u16 1 u32 0xFFFFFFFF u8 2 0 0 0 0 0 0 0 1 0 u16 20 u32 0 u16 30 u8 1 4
end
