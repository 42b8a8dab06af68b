# Image-based dust and scratch reduction (module 0x10400) for this scanner; the reader does
# not look at the device-type option.
#
# Which requests the driver makes. The final-image pipeline runs this filter on prints on the
# glass only (never on film, never on black-and-white output), before scaling, so it sees the
# resolution the device really scanned at. With dust removal on, the scanner raises every
# request to 400, 800, 1600 or 3200 dpi (its dust-removal resolution list), and those four are
# the whole of table 1: any other resolution would fail the scan with 21. The document type
# arrives as 0 (no recognition, through or colour-managed), 0x1000 text, 0x2000 illustration,
# 0x3000 photo or 0xF000 undetermined (pure text and pure photo arrive masked to 0x1000 and
# 0x3000); all five are in table 2. Level 2 is the strongest setting, 0 the gentlest; every
# resolution has a pair for every level in both parameter tables.
#
# Why the values are what they are.
# - Methods: text pages take the text method, which only touches a speck whose whole
#   surroundings are plain paper, so strokes (which always cross the neighbourhood's border)
#   cannot be touched. Everything else takes the photo method: pictures, illustrations (flat
#   colour areas are where the photo method's dominance test is surest) and unrecognised pages.
# - What the photo method must tell apart. Dust on a print or the glass is 10 to 150
#   micrometres across and sharp: mostly single pixels at 400 and 800 dpi, their numbers
#   falling off with the square of their size. A print's own finest detail - siding and
#   window-frame lines, twigs, fence posts, eyes, buttons - is about one pixel wide at 400 and
#   800 dpi, two at 1600 and four at 3200, and softened by the print and the lens. Only the
#   shape tells the two apart: a thin line leaves (s - w) / s of a square of side s to the
#   ground it crosses, a speck of side k leaves 1 - k^2 / s^2. So every row asks for more of
#   the square than a line of the finest detail leaves: 88 % at level 1, where a line leaves
#   86 % (side 7 at 800 dpi, 13 at 1600, 25 at 3200); 92 % at level 2, whose larger square a
#   line leaves 91 % of, and at level 0, whose smaller one it leaves 80 % of (there only a
#   speck that takes one cell in 12 passes). A corner of a window (a quarter of the square) or
#   an eye (a third or more) is far below that. Specks up to 2 pixels at 800 dpi (4 at 1600, 8 at 3200) go at level
#   1, single pixels at level 0 (the smaller square), 3 pixels at level 2 (the larger one).
# - Tone windows: 32 levels on a linear scale (gamma 10/10 in the head), the same at every
#   level and in every channel. Grain and paper (a few levels either way) fit into one window,
#   while any line or dot of more than 32 levels against its ground falls outside it and counts
#   against the dominance. A gamma of 2.2 made the windows 118 levels wide in the shadows, so a
#   dark line on a dark ground counted as ground and was painted out.
# - Least deviation 40, 32, 24 by level: a pixel no farther from the median than its window's
#   width is ground, not dust, and ends the run. The defect start thresholds are 6 times that
#   contrast (3 x two differences on grey, six sample differences on colour): 240, 180, 144.
# - Probes: the near probe is the neighbour (two pixels at 1600 and 3200 dpi, where edges span
#   more than one pixel), the far probe reaches just past the widest speck the level takes.
# - Radii: 2.0, 3.0, 5.0 pixels at 400 and 800 dpi (squares of 5, 7, 11), twice that at 1600,
#   four times at 3200 (16.0 at level 2, the largest the square may be: a 33 x 33 window).
# - Thin scratches are lines as far as the picture can tell: at 400 and 800 dpi they stay, as
#   the picture's own lines must; at 1600 and 3200 dpi, where no print has one-pixel detail,
#   scratches of one pixel go.
# - Text radius: the interior inside the border (2 x trunc(r) - 1 pixels) must stay smaller
#   than the smallest full stop or i-dot of 6-point type (0.2 mm: 3 px at 400 dpi, 25 at
#   3200), so the interiors are 1 px at every level at 400 dpi (a larger speck there is the
#   size of a full stop: the levels differ in contrast and share only), 1, 3, 5 px at 800 dpi
#   and up to 5, 9, 15 px at 3200 dpi.
# - Text specks: contrast 64, 48, 40 (a speck must really stand out); background band 32 to
#   40 levels (paper and its noise, about +-10 levels in a scan); keep band 16 to 24 levels
#   (what is already paper stays as scanned); 60, 55, 50 % of the neighbourhood on paper.
#   The same values serve dark specks on light paper and light specks on dark areas.
# The filter's tests run these rows on synthetic scans: specks go at every level, flat areas,
# clean text and a print's thin lines, corners and dots come out unchanged; the quality test
# measures a dusty 800 dpi print with such detail.
module 0x10400
product "QZ-71045K"
stamp 0x20261217
frame "FTPPSB" 0x20001

table 16                            # 1: scan resolutions
  row u16 400
  row u16 800
  row u16 1600
  row u16 3200
end

table 16                            # 2: document types: u16 type, u8 mode (0 copy, 1 photo, 2 text)
  row u16 0x0000 u8 1               # no recognition: most likely a picture
  row u16 0x1000 u8 2               # text
  row u16 0x2000 u8 1               # illustration
  row u16 0x3000 u8 1               # photo
  row u16 0xF000 u8 1               # undetermined
end

table 32                            # 3: photo pairs (linear tone windows: gamma 10/10 in the head)
  head u8 10 10
  #       key: res  level  13 reserved | near far threshold | widthR dominance widthG widthB | radius x 10 | least deviation
  row u16 400  u8 0 u32 0 0 0 u8 0   u8 1 3  u16 240  u8 32 92 32 32  u16 20  u8 40
  row u16 400  u8 1 u32 0 0 0 u8 0   u8 1 4  u16 180  u8 32 88 32 32  u16 30  u8 32
  row u16 400  u8 2 u32 0 0 0 u8 0   u8 1 5  u16 144  u8 32 92 32 32  u16 50  u8 24
  row u16 800  u8 0 u32 0 0 0 u8 0   u8 1 3  u16 240  u8 32 92 32 32  u16 20  u8 40
  row u16 800  u8 1 u32 0 0 0 u8 0   u8 1 4  u16 180  u8 32 88 32 32  u16 30  u8 32
  row u16 800  u8 2 u32 0 0 0 u8 0   u8 1 5  u16 144  u8 32 92 32 32  u16 50  u8 24
  row u16 1600 u8 0 u32 0 0 0 u8 0   u8 2 6  u16 240  u8 32 92 32 32  u16 40  u8 40
  row u16 1600 u8 1 u32 0 0 0 u8 0   u8 2 8  u16 180  u8 32 88 32 32  u16 60  u8 32
  row u16 1600 u8 2 u32 0 0 0 u8 0   u8 2 10 u16 144  u8 32 92 32 32  u16 80  u8 24
  row u16 3200 u8 0 u32 0 0 0 u8 0   u8 2 12 u16 240  u8 32 92 32 32  u16 80  u8 40
  row u16 3200 u8 1 u32 0 0 0 u8 0   u8 2 16 u16 180  u8 32 88 32 32  u16 120 u8 32
  row u16 3200 u8 2 u32 0 0 0 u8 0   u8 2 16 u16 144  u8 32 92 32 32  u16 160 u8 24
end

table 32                            # 4: text pairs
  #       key: res  level  13 reserved | radius x 10, 2 reserved | bright: contrast band keep percent, 2 reserved | dark: the same, 2 reserved
  row u16 400  u8 0 u32 0 0 0 u8 0   u16 10 0  u8 64 32 16 60  u16 0  u8 64 32 16 60
  row u16 400  u8 1 u32 0 0 0 u8 0   u16 15 0  u8 48 40 20 55  u16 0  u8 48 40 20 55
  row u16 400  u8 2 u32 0 0 0 u8 0   u16 15 0  u8 40 40 24 50  u16 0  u8 40 40 24 50
  row u16 800  u8 0 u32 0 0 0 u8 0   u16 15 0  u8 64 32 16 60  u16 0  u8 64 32 16 60
  row u16 800  u8 1 u32 0 0 0 u8 0   u16 20 0  u8 48 40 20 55  u16 0  u8 48 40 20 55
  row u16 800  u8 2 u32 0 0 0 u8 0   u16 30 0  u8 40 40 24 50  u16 0  u8 40 40 24 50
  row u16 1600 u8 0 u32 0 0 0 u8 0   u16 20 0  u8 64 32 16 60  u16 0  u8 64 32 16 60
  row u16 1600 u8 1 u32 0 0 0 u8 0   u16 30 0  u8 48 40 20 55  u16 0  u8 48 40 20 55
  row u16 1600 u8 2 u32 0 0 0 u8 0   u16 50 0  u8 40 40 24 50  u16 0  u8 40 40 24 50
  row u16 3200 u8 0 u32 0 0 0 u8 0   u16 30 0  u8 64 32 16 60  u16 0  u8 64 32 16 60
  row u16 3200 u8 1 u32 0 0 0 u8 0   u16 50 0  u8 48 40 20 55  u16 0  u8 48 40 20 55
  row u16 3200 u8 2 u32 0 0 0 u8 0   u16 80 0  u8 40 40 24 50  u16 0  u8 40 40 24 50
end
